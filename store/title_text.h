#pragma once

#include <string_view>

#include "store/sqlite_owner.h"
#include "store/utf8.h"

namespace tonnelix {

// True when column `index` of the row `stmt` stands on holds a title that can be shown and found
// again: text (the type is asked first, since reading a value as text converts it), in UTF-8.
// Another program may have stored anything there.
inline bool holds_title_text(const Statement& stmt, int index) {
    return stmt.column_is_text(index) && is_utf8(stmt.column_view(index));
}

}  // namespace tonnelix
