#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <vector>

namespace tonnelix::test_support {

// The open windows of `root` with this title, oldest first.
inline std::vector<QWidget*> windows_titled(QWidget* root, const QString& title) {
    std::vector<QWidget*> out;
    for (QWidget* w : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() && w->isVisible() && w->windowTitle() == title) out.push_back(w);
    }
    return out;
}

inline QListWidget* list_in(QWidget* window) {
    return window->findChild<QListWidget*>();
}

// A right-button press in the list at the vertical position `y` of its viewport.
inline void right_press(QAbstractItemView* list, int y) {
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, QPoint(5, y));
}

// The vertical centre of `row` in the list's viewport.
inline int row_y(QAbstractItemView* list, int row) {
    return list->visualRect(list->model()->index(row, 0)).center().y();
}

// The pop-up menu of `root` that is showing, or nullptr.
inline QMenu* shown_menu(QWidget* root) {
    QMenu* found = nullptr;
    for (QMenu* menu : root->findChildren<QMenu*>()) {
        if (menu->isVisible()) found = menu;
    }
    return found;
}

// Chooses the entry `text` of a shown menu, as a click on it would.
inline bool choose(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() != text) continue;
        menu->hide();
        action->trigger();
        return true;
    }
    return false;
}

}  // namespace tonnelix::test_support
