#pragma once

class QAbstractItemView;

namespace tonnelix {

// The row of a single-column list nearest to the vertical position `y` in its viewport: the row
// under it, the last row when `y` is below the rows, the first when above; -1 for a list with no
// rows.
int nearest_row(const QAbstractItemView* list, int y);

}  // namespace tonnelix
