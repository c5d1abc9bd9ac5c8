#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tonnelix::os {

// A path as the program keeps it in text and hands it to every library: the system's own bytes
// where names are bytes (Linux), UTF-8 where they are wide (Windows).
std::string text_of(const std::filesystem::path& path);

// The path a text made by text_of (or typed, or stored) names.
std::filesystem::path path_of(std::string_view text);

}  // namespace tonnelix::os
