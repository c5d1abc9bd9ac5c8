#pragma once

#include <QString>

namespace tonnelix {

// Hands `argument` (an absolute path or a URI) to the Tonnelix that holds the media controls'
// name on the session bus, then raises its window. False, having done nothing, when none runs or
// it does not answer. One file per platform: the session bus on Linux (hand_over_posix.cpp);
// always false on Windows, which has none (a second start on the same library reaches the first
// through the claim on it, desktop/single_instance.h, on both).
bool hand_to_running_tonnelix(const QString& argument);

}  // namespace tonnelix
