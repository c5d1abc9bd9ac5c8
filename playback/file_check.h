#pragma once

#include <optional>
#include <string>

namespace tonnelix {

namespace os {
class ReadableFile;
}

// Why the mixer must not be handed `file_path`, or no value when it may: the path must name a
// regular file (a FIFO would block its reader for good, a device would never end) whose first
// bytes are those of the format its ending names, when the ending names one. Reads a few
// kilobytes at most, whatever the file's size.
std::optional<std::string> reason_not_to_play(const std::string& file_path);

// The same check of a file already open as `file` (named `file_path`), from its first bytes: the
// opening itself refused what is not a regular file. Reads at offset 0, whatever the file's own.
std::optional<std::string> reason_not_to_play(os::ReadableFile& file, const std::string& file_path);

}  // namespace tonnelix
