#pragma once

#include <filesystem>

namespace tonnelix::os {

// The folder the desktop's starts keep the user's library in (tonnelix.db and image/): on
// Windows %LOCALAPPDATA%\Tonnelix, or the program's own folder for a portable copy (one with
// portable.txt beside the program); on Linux ${XDG_DATA_HOME:-$HOME/.local/share}/tonnelix.
// Throws std::runtime_error when the system names no such folder.
std::filesystem::path user_library_folder();

}  // namespace tonnelix::os
