#pragma once

#include <optional>
#include <string>

namespace tonnelix {

// Why the mixer must not be handed `file_path`, or no value when it may: the path must name a
// regular file (a FIFO would block its reader for good, a device would never end) whose first
// bytes are those of the format its ending names, when the ending names one. Reads a few
// kilobytes at most, whatever the file's size.
std::optional<std::string> reason_not_to_play(const std::string& file_path);

}  // namespace tonnelix
