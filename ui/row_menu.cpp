/*
 * Opens a list's row menu from the mouse or the keyboard. hook_row_menu() turns either event into
 * a RowMenuPlace and passes it to `show`; post_row_menu() takes such a place, has the menu built
 * for its row and pops it up. A row of -1 carries the empty list through to the diagnostic.
 */
#include "ui/row_menu.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QMouseEvent>
#include <stdexcept>

#include "ui/diagnostics.h"
#include "ui/event_hook.h"
#include "ui/nearest_row.h"

namespace tonnelix {

RowMenuPlace place_at_pointer(const QAbstractItemView* list, QPoint viewport_pos,
                              QPoint screen_pos) {
    return {nearest_row(list, viewport_pos.y()), screen_pos};
}

RowMenuPlace place_at_current_row(const QAbstractItemView* list) {
    const int rows = list->model() ? list->model()->rowCount() : 0;
    if (rows == 0) return {-1, list->viewport()->mapToGlobal(QPoint(0, 0))};
    const int row = list->currentIndex().isValid() ? list->currentIndex().row() : 0;
    // visualRect() answers in viewport coordinates, hence the mapping through the viewport and not
    // the list.
    const QRect box = list->visualRect(list->model()->index(row, 0));
    return {row, list->viewport()->mapToGlobal(box.bottomLeft())};
}

void post_row_menu(const RowMenuPlace& place, const char* diagnostic, const char* empty_list,
                   const std::function<QMenu*(int row)>& build) {
    try {
        // Thrown so that an empty list and a failing `build` share the one diagnostic path below.
        if (place.row < 0) throw std::runtime_error(empty_list);
        // A null menu posts nothing and writes no diagnostic. popup() returns at once, so the menu
        // has to outlive this call, as one from new_row_menu() does by deleting itself on close.
        if (QMenu* menu = build(place.row)) menu->popup(place.screen_pos);
    } catch (const std::exception& e) {
        write_diagnostic(diagnostic, e.what());
    }
}

QMenu* new_row_menu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTearOffEnabled(false);
    return menu;
}

void hook_row_menu(QAbstractItemView* list, const char* name,
                   std::function<void(const RowMenuPlace&)> show) {
    EventHook::on_mouse(
        list->viewport(), QEvent::MouseButtonPress, Qt::RightButton, name,
        [list, show](QMouseEvent* event) {
            show(place_at_pointer(list, event->position().toPoint(),
                                  event->globalPosition().toPoint()));
        },
        /*consume=*/true);
    EventHook::on_keys(list, {QKeyCombination(Qt::Key_Menu), Qt::SHIFT | Qt::Key_F10}, name,
                       [list, show] { show(place_at_current_row(list)); });
}

}  // namespace tonnelix
