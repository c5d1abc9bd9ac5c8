/*
 * Gives double clicks and the Return and Enter keys one shared action. The hooks sit on two
 * objects because a view's mouse events arrive at its viewport and its key events at the view
 * itself.
 */
#include "ui/row_activation.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include "ui/event_hook.h"

namespace tonnelix {

void on_row_activated(QAbstractItemView* list, const char* name, std::function<void()> action) {
    EventHook::on_mouse(list->viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, name,
                        [action](QMouseEvent*) { action(); });
    EventHook::on_keys(list, {QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::Key_Enter)},
                       name, [list, action] {
                           const QModelIndex current = list->currentIndex();
                           if (!current.isValid()) return;
                           // The current row can be unselected, so an action reading the selection
                           // would otherwise miss it.
                           list->selectionModel()->select(current,
                                                          QItemSelectionModel::ClearAndSelect);
                           action();
                       });
}

}  // namespace tonnelix
