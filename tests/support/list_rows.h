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

// The same texts in sorted order, to compare lists whose order is the engine's own.
inline QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

}  // namespace tonnelix::testing
