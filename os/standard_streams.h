#pragma once

#include <cstdint>
#include <filesystem>

namespace tonnelix::os {

// Where the standard output and error go when nobody started the program from a terminal.

// When the program has no standard output (a Windows window program started from a console),
// writes them to the console that started it, if any; nothing otherwise, and nothing on Linux.
void answer_on_starting_console();

// When the program has no standard output, or one that leads nowhere (a Windows window program
// started from the desktop, or given NUL), sends standard output and error to the end of the log `file`, first moving one over
// `limit_bytes` to `file` with ".1" added (replacing the one before); nothing on Linux, where the
// desktop keeps them, and nothing when the log cannot be written.
void log_when_unseen(const std::filesystem::path& file, std::uintmax_t limit_bytes);

}  // namespace tonnelix::os
