#pragma once

#include <Qt>

namespace tonnelix {

// The item data role under which a list row carries what it stands for (a playlist's id, a
// track's path), so actions never search a snapshot by the row's text.
inline constexpr int kRowKeyRole = Qt::UserRole;

}  // namespace tonnelix
