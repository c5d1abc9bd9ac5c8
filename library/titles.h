#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace tonnelix {

// The title a file gets at import: its base name (after the last "/" or "\") without its last
// extension, or the whole base name when that would leave nothing (".mp3" stays ".mp3").
QString title_from_path(const QString& path);

// The text lower-cased with the full Unicode mapping, final sigma included.
QString lower_case(const QString& text);

// Appends to `out` the lower-cased form of `title` (valid UTF-8) as UTF-8: the bytes of
// lower_case(title), found without leaving UTF-8 when the title is ASCII.
void append_lower_case(std::string& out, std::string_view title);

}  // namespace tonnelix
