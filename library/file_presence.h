#pragma once

#include <string_view>

namespace tonnelix {

// True when nothing is at `file_path` (a path as the library stores it): no such file, no folder
// on its way, or a link that leads nowhere. A file that is there but cannot be read, or a path the
// system cannot answer for, is not missing.
bool file_is_missing(std::string_view file_path);

}  // namespace tonnelix
