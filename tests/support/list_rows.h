#pragma once

#include <QAbstractItemView>
#include <QStringList>
#include <string>
#include <vector>

namespace tonnelix::test_support {

// The texts of a list's rows, top to bottom.
inline QStringList list_rows(QAbstractItemView* view) {
    QStringList rows;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        rows << view->model()->index(r, 0).data().toString();
    }
    return rows;
}

// Texts read from the store, as the lists show them.
inline QStringList qstrings(const std::vector<std::string>& texts) {
    QStringList out;
    for (const std::string& text : texts) out << QString::fromStdString(text);
    return out;
}

// The same texts in sorted order, to compare lists whose order is the engine's own.
inline QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

}  // namespace tonnelix::test_support
