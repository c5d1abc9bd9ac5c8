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

// The path, as text, that the path of a file URL names (its bytes, percent-decoded): the same
// text where paths begin at the root (Linux); where they begin with a drive, without the slash
// a URL puts before it ("/C:/Musique" names C:/Musique).
std::string local_path_of_url_path(std::string url_path);

}  // namespace tonnelix::os
