#pragma once

#include <QString>

namespace tonnelix {

// Hands `argument` (an absolute path or a URI) to the Tonnelix that holds the media controls'
// name on the session bus, then raises its window. False, having done nothing, when none runs or
// it does not answer.
bool hand_to_running_tonnelix(const QString& argument);

}  // namespace tonnelix
