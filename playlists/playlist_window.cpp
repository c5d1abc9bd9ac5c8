// TonnelixApp's members for the playlist window: one playlist's tracks.

#include <QListWidget>
#include <QMenu>

#include "app/tonnelix_app.h"
#include "store/library_store.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/look.h"
#include "ui/row_activation.h"
#include "ui/row_key.h"
#include "ui/row_menu.h"

namespace tonnelix {

// Holds the id that open_playlist noted last. The handlers of an open window don't read it: they
// carry their own playlist's id.
void TonnelixApp::set_active_playlist_id(RowId playlist_id) {
    active_playlist_id_ = playlist_id;
}

std::optional<RowId> TonnelixApp::get_active_playlist_id() const {
    return active_playlist_id_;
}

// Takes the id view_playlists stored on the row. With no row selected there is nothing to open,
// and the active id stays as it was.
void TonnelixApp::open_playlist_from_listbox(QListWidget* listbox) {
    QList<QListWidgetItem*> selected = listbox->selectedItems();
    if (selected.isEmpty()) return;
    open_playlist(selected.first()->data(kRowKeyRole).value<qint64>());
}

void TonnelixApp::open_playlist(RowId playlist_id) {
    // Set before the closing check, so the active id changes even when no window follows.
    set_active_playlist_id(playlist_id);
    if (closing()) return;  // no new window once a close was asked
    QWidget* window = look::new_window(root, QStringLiteral("Playlist"));
    QBoxLayout* layout = look::stacked_layout(window);

    auto* listbox = new QListWidget(window);
    // The snapshot lives on the rows: each carries its track's path.
    for (const SongRow& track : store.playlist_tracks(playlist_id)) {
        // Given the list as parent, the item appends itself and belongs to the list, so rows keep
        // the order the store returned.
        auto* item = new QListWidgetItem(QString::fromStdString(track.title), listbox);
        item->setData(kRowKeyRole, QString::fromStdString(track.file_path));
    }
    look::size_list(listbox, 50);
    look::place(layout, listbox, 10);
    listbox->setAccessibleName(QStringLiteral("Chansons de la playlist"));
    on_row_activated(listbox, "select_playlist_song",
                     [this, listbox] { select_playlist_song(listbox); });
    // The selection is neither consulted nor changed.
    hook_row_menu(listbox, "show_playlist_song_right_click_menu",
                  [this, listbox, playlist_id](const RowMenuPlace& place) {
                      // The id is captured by value: a playlist opened later changes the active
                      // id, but this menu still acts on the playlist its own window shows.
                      show_playlist_song_right_click_menu(place, listbox, playlist_id);
                  });
    window->adjustSize();
    window->show();
}

void TonnelixApp::select_playlist_song(QListWidget* listbox) {
    QList<QListWidgetItem*> selected = listbox->selectedItems();
    if (selected.isEmpty()) return;
    const QListWidgetItem* item = selected.first();
    // The snapshot's path: the song may have left the library since, its file not.
    play_song(item->data(kRowKeyRole).toString(), item->text());
}

void TonnelixApp::show_playlist_song_right_click_menu(const RowMenuPlace& place,
                                                      QListWidget* listbox, RowId playlist_id) {
    post_row_menu(
        place,
        "Erreur avec le menu contextuel de la chanson : ", "la playlist ne contient aucune chanson",
        [this, listbox, playlist_id](int row) {
            // Copied out when the menu is built, so the action needs neither the row nor the list
            // by the time it is triggered.
            const QString path = listbox->item(row)->data(kRowKeyRole).toString();
            QMenu* menu = new_row_menu(root);
            QObject::connect(menu->addAction(QStringLiteral("Supprimer de la playlist")),
                             &QAction::triggered, root,
                             handler("remove_song_from_playlist", [this, path, playlist_id] {
                                 remove_song_from_playlist(path, playlist_id);
                             }));
            return menu;
        });
}

// The row knows only a path while a membership is a pair of ids, so the path is first resolved
// through the store. A song that has left the library has no id, and the throw ends the handler
// before any change or message.
void TonnelixApp::remove_song_from_playlist(const QString& song_path, RowId playlist_id) {
    std::optional<RowId> song_id = store.song_id_of_path(song_path.toStdString());
    if (!song_id) {
        throw std::runtime_error("aucune chanson de la bibliothèque n'a ce fichier : " +
                                 song_path.toStdString());
    }
    // Only the membership goes; the song stays in the library. A pair already removed is no
    // failure, so the message below appears then too.
    store.remove_song_from_playlist(playlist_id, *song_id);
    dialogs.information(root, QStringLiteral("Chanson supprimée de la playlist."));
    // The list already on screen is not edited: the tracks are read again and shown in a window of
    // their own.
    open_playlist(playlist_id);
}

}  // namespace tonnelix
