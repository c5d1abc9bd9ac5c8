// TonnelixApp's members for the library screen's keys.

#include <QFrame>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>

#include "app/tonnelix_app.h"
#include "library/title_list_model.h"
#include "ui/event_hook.h"
#include "ui/guard.h"

namespace tonnelix {

void TonnelixApp::bind_library_keys() {
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), main_frame);
    // Active only while the focus is on main_frame or a widget inside it, so Ctrl+F is left alone
    // elsewhere.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(find, &QShortcut::activated, root, handler("focus_search_entry", [this] {
                         search_entry->setFocus(Qt::ShortcutFocusReason);
                         // With the old text selected, typing replaces it.
                         search_entry->selectAll();
                     }));

    EventHook::on_keys(search_entry, {QKeyCombination(Qt::Key_Down)}, "focus_library_listbox",
                       [this] {
                           library_listbox->setFocus(Qt::TabFocusReason);
                           // Down starts from the first row, whichever was current before; an
                           // empty list takes the focus but has no row to select.
                           if (library_model->rowCount() > 0)
                               library_listbox->setCurrentIndex(library_model->index(0));
                       });
    EventHook::on_keys(search_entry, {QKeyCombination(Qt::Key_Escape)}, "search_songs", [this] {
        // Cleared before the search runs, so that it no longer sees the old text.
        search_entry->clear();
        search_songs();  // the whole library again
    });
}

}  // namespace tonnelix
