/*
 * Opens a list's row menu from the mouse or the keyboard, and lets Return act on the current row.
 * hook_row_menu() turns either gesture into a RowMenuPlace and passes it to the caller's function;
 * post_row_menu() takes such a place, builds the menu and pops it up.
 */
#include "app/row_menu.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <stdexcept>

#include "app/diagnostics.h"
#include "app/event_hook.h"
#include "app/nearest_row.h"

namespace tonnelix {

RowMenuPlace place_at_pointer(const QAbstractItemView* list, QPoint viewport_pos,
                              QPoint screen_pos) {
    return {nearest_row(list, viewport_pos.y()), screen_pos};
}

RowMenuPlace place_at_current_row(const QAbstractItemView* list) {
    const int rows = list->model() ? list->model()->rowCount() : 0;
    // Row -1 stands for an empty list; post_row_menu() reports it.
    if (rows == 0) return {-1, list->viewport()->mapToGlobal(QPoint(0, 0))};
    const int row = list->currentIndex().isValid() ? list->currentIndex().row() : 0;
    const QRect box = list->visualRect(list->model()->index(row, 0));
    return {row, list->viewport()->mapToGlobal(box.bottomLeft())};
}

void post_row_menu(const RowMenuPlace& place, const char* diagnostic, const char* empty_list,
                   const std::function<QMenu*(int row)>& build) {
    try {
        // Thrown into the catch below, so an empty list and a failed build end in the same kind of
        // diagnostic line.
        if (place.row < 0) throw std::runtime_error(empty_list);
        // A null menu shows nothing. popup() returns at once, without waiting for a choice.
        if (QMenu* menu = build(place.row)) menu->popup(place.screen_pos);
    } catch (const std::exception& e) {
        write_diagnostic(diagnostic, e.what());
    }
}

void hook_row_menu(QAbstractItemView* list, const char* name,
                   std::function<void(const RowMenuPlace&)> show) {
    // Mouse presses arrive at the viewport, keys at the list itself, hence the two targets. The
    // press is consumed, so the view does not also change its selection on it.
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

void on_return(QAbstractItemView* list, const char* name, std::function<void()> action) {
    EventHook::on_keys(list, {QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::Key_Enter)},
                       name, [list, action = std::move(action)] {
                           const QModelIndex current = list->currentIndex();
                           if (!current.isValid()) return;
                           // The selection may differ from the current row, so it is reduced to
                           // that row before the action runs.
                           list->selectionModel()->select(current,
                                                          QItemSelectionModel::ClearAndSelect);
                           action();
                       });
}

}  // namespace tonnelix
