#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// How paths are written as text where they come from other programs (a playlist's lines, file
// URLs) and where they go to them: what separates names, where a path starts from, and the form
// the system's own programs write. The text is UTF-8 (Windows) or the names' own bytes (Linux).
namespace tonnelix::os {

// True where a backslash separates names as a slash does (Windows); on Linux it is a character
// that a name may hold.
bool backslash_is_separator();

// The path text with every separator written "/".
std::string slashed(std::string text);

// How many leading characters of a slashed path text name where it starts from: "/" on Linux;
// "C:/", "//server/share/" or, for the current drive's root, "/" on Windows; 0 when it is
// relative to a folder.
std::size_t root_length(std::string_view slashed_text);

// True when a slashed path text names the same file from any folder: "/…" on Linux; "C:/…" or
// "//server/share/…" on Windows (a bare "/…" there is on whichever drive the folder is).
bool is_absolute(std::string_view slashed_text);

// The slashed path of a file URL with this host and this percent-decoded path; no value for a
// file of another machine that the system cannot open by a path (any host but "localhost" on
// Linux), while on Windows such a host is kept as the network path "//host/…".
std::optional<std::string> path_of_file_url(std::string_view host, std::string_view url_path);

// The slashed path text as the system's own programs write it: with backslashes on Windows.
std::string native_form(std::string slashed_text);

}  // namespace tonnelix::os
