#pragma once

#include <QAbstractItemView>
#include <QStringList>

namespace tonnelix::testing {

// The texts of a list's rows, top to bottom.
inline QStringList list_rows(QAbstractItemView* view) {
    QStringList rows;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        rows << view->model()->index(r, 0).data().toString();
    }
    return rows;
}

}  // namespace tonnelix::testing
