#pragma once

#include <QString>
#include <vector>

namespace tonnelix {

// The title a file gets at import: its base name (after the last "/" or "\") without its last
// extension, or the whole base name when that would leave nothing (".mp3" stays ".mp3").
QString title_from_path(const QString& path);

// The text lower-cased with the full Unicode mapping, final sigma included.
QString lower_case(const QString& text);

// The positions, in order, of the lower-cased titles that contain `query` (already lower-cased);
// an empty query matches every title.
std::vector<int> matching_rows(const std::vector<QString>& lowered_titles, const QString& query);

}  // namespace tonnelix
