// TonnelixApp's members for the playlists window: create, list, rename, delete.

#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "app/tonnelix_app.h"
#include "store/library_store.h"
#include "ui/dialogs.h"
#include "ui/event_hook.h"
#include "ui/guard.h"
#include "ui/look.h"
#include "ui/row_activation.h"
#include "ui/row_key.h"
#include "ui/row_menu.h"

namespace tonnelix {

namespace {

// The parent owns the button, so callers never delete it.
QPushButton* window_button(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFont(look::arial(14));
    return button;
}

}  // namespace

// Goes from the prompt to the insert to a freshly read list; leaving at any earlier step opens no
// list.
void TonnelixApp::create_playlist() {
    std::optional<QString> name = dialogs.ask_text(root, QStringLiteral("Créer Playlist"),
                                                   QStringLiteral("Nom de la playlist :"));
    if (!name || name->isEmpty()) return;  // taken as typed: blanks are a name
    try {
        // The table's UNIQUE constraint decides whether the name is free, rather than a look-up
        // beforehand, which another writer could outdate before the insert. Other failures are not
        // caught here and go up to the handler.
        store.add_playlist(name->toStdString());
    } catch (const UniqueViolation&) {
        dialogs.error(root, QStringLiteral("Cette playlist existe déjà."));
        return;
    }
    view_playlists();
}

// Reads the playlists anew on each call. Creating, deleting and renaming all end here, because the
// rows of a window already open are a snapshot that nothing updates.
void TonnelixApp::view_playlists() {
    if (closing()) return;  // no new window once a close was asked
    QWidget* window = look::new_window(root, QStringLiteral("Mes Playlists"));
    look::paint_dark(window);
    QBoxLayout* layout = look::stacked_layout(window);

    auto* listbox = new QListWidget(window);
    listbox->setFont(look::arial(14));
    look::size_list(listbox, 50, 8);
    // The snapshot lives on the rows: each carries its playlist's id.
    for (const PlaylistRow& row : store.all_playlists()) {
        // The text is the bare name, since the row menu reads it back as the name to delete or
        // export.
        auto* item = new QListWidgetItem(QString::fromStdString(row.name), listbox);
        // Stored as qint64, the type each reader of this key asks for; the two must change
        // together.
        item->setData(kRowKeyRole, QVariant::fromValue<qint64>(row.id));
    }
    look::place(layout, listbox, 10);
    listbox->setAccessibleName(QStringLiteral("Playlists"));
    on_row_activated(listbox, "open_playlist_from_listbox",
                     [this, listbox] { open_playlist_from_listbox(listbox); });
    // F2 renames, as in a file manager; deleting stays in the menu, so no single key destroys.
    EventHook::on_keys(listbox, {QKeyCombination(Qt::Key_F2)}, "rename_playlist", [this, listbox] {
        // There is no current item in an empty list, for example, and the key then does nothing.
        if (const QListWidgetItem* item = listbox->currentItem()) {
            rename_playlist(item->data(kRowKeyRole).value<qint64>());
        }
    });
    // The selection is neither consulted nor changed.
    hook_row_menu(listbox, "show_playlist_right_click_menu",
                  [this, listbox](const RowMenuPlace& place) {
                      show_playlist_right_click_menu(place, listbox);
                  });

    auto* create_button = window_button(QStringLiteral("Créer une Playlist"), window);
    // With the window as context, the connection ends when the window is destroyed.
    QObject::connect(create_button, &QPushButton::clicked, window,
                     handler("create_playlist", [this] { create_playlist(); }));
    look::place(layout, create_button, 10);
    auto* import_button = window_button(QStringLiteral("Importer une playlist"), window);
    QObject::connect(import_button, &QPushButton::clicked, window,
                     handler("import_playlist", [this] { import_playlist(); }));
    look::place(layout, import_button, 10);
    auto* back_button = window_button(QStringLiteral("Retour à la bibliothèque"), window);
    QObject::connect(back_button, &QPushButton::clicked, window, [window] { window->close(); });
    look::place(layout, back_button, 10);

    window->adjustSize();
    window->show();
}

void TonnelixApp::show_playlist_right_click_menu(const RowMenuPlace& place, QListWidget* listbox) {
    post_row_menu(
        place,
        "Erreur avec le menu contextuel de playlist : ", "la liste ne contient aucune playlist",
        [this, listbox](int row) {
            const QListWidgetItem* item = listbox->item(row);
            // The id and name are taken as values while the row is at hand. The three actions keep
            // these copies, so they still work if the list has gone before one is triggered.
            const RowId id = item->data(kRowKeyRole).value<qint64>();
            const QString name = item->text();
            QMenu* menu = new_row_menu(root);
            look::style_dark_menu(menu);
            // The actions hang on root, not on the playlists window, so their connections don't
            // depend on that window staying open.
            QObject::connect(
                menu->addAction(QStringLiteral("Supprimer la playlist")), &QAction::triggered, root,
                handler("delete_playlist", [this, id, name] { delete_playlist(id, name); }));
            QObject::connect(menu->addAction(QStringLiteral("Renommer la playlist")),
                             &QAction::triggered, root,
                             handler("rename_playlist", [this, id] { rename_playlist(id); }));
            QObject::connect(
                menu->addAction(QStringLiteral("Exporter la playlist")), &QAction::triggered, root,
                handler("export_playlist", [this, id, name] { export_playlist(id, name); }));
            return menu;
        });
}

// The store drops the playlist and its memberships in one transaction, and the songs stay in the
// library. The name serves only the message: once the row is deleted, the store could no longer
// give it.
void TonnelixApp::delete_playlist(RowId playlist_id, const QString& playlist_name) {
    store.delete_playlist(playlist_id);
    dialogs.information(root,
                        QStringLiteral("La playlist '%1' a été supprimée.").arg(playlist_name));
    view_playlists();
}

// Has three outcomes: a name held by another playlist ends with an error and no new list, while a
// rename that worked and a playlist that has vanished both go on to a fresh list.
void TonnelixApp::rename_playlist(RowId playlist_id) {
    std::optional<QString> new_name = dialogs.ask_text(
        root, QStringLiteral("Renommer Playlist"), QStringLiteral("Nouveau nom de la playlist :"));
    if (!new_name || new_name->isEmpty()) return;
    bool renamed = false;
    try {
        // True when a row matched the id, even if the name is unchanged: renaming "Jazz" to "Jazz"
        // matches one row and gives true, while an id since deleted matches none and gives false.
        renamed = store.rename_playlist(new_name->toStdString(), playlist_id);
    } catch (const UniqueViolation&) {
        dialogs.error(root, QStringLiteral("Ce nom de playlist existe déjà."));
        return;
    }
    if (!renamed) {
        // Deleted from another window since this one opened: nothing was renamed.
        dialogs.error(root, QStringLiteral("Cette playlist n'existe plus."));
    } else {
        dialogs.information(root,
                            QStringLiteral("La playlist a été renommée en '%1'.").arg(*new_name));
    }
    // After a vanished playlist, this new list no longer has the row the rename was asked on.
    view_playlists();
}

}  // namespace tonnelix
