/*
 * Hit-tests the view at a height, falling back on an end row.
 */
#include "ui/nearest_row.h"

#include <QAbstractItemView>

namespace tonnelix {

int nearest_row(const QAbstractItemView* list, int y) {
    const int rows = list->model() ? list->model()->rowCount() : 0;
    if (rows == 0) return -1;
    QModelIndex under = list->indexAt(QPoint(1, y));
    if (under.isValid()) return under.row();
    // This rectangle is in viewport coordinates, so its top turns negative once scrolled.
    QRect first = list->visualRect(list->model()->index(0, 0));
    return y < first.top() ? 0 : rows - 1;
}

}  // namespace tonnelix
