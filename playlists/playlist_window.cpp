#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "app/diagnostics.h"
#include "app/dialogs.h"
#include "app/event_hook.h"
#include "app/guard.h"
#include "app/look.h"
#include "app/nearest_row.h"
#include "app/tonnelix_app.h"
#include "store/library_store.h"

namespace tonnelix {

namespace {

// The path of the first track whose title is this one.
std::optional<QString> path_in(const TrackSnapshot& tracks, const QString& title) {
    const std::string wanted = title.toStdString();
    for (const TrackRow& track : tracks) {
        if (track.title == wanted) return QString::fromStdString(track.file_path);
    }
    return std::nullopt;
}

// A failure whose text is empty: the diagnostic line is then the prefix alone.
struct NoTrack : std::exception {
    const char* what() const noexcept override { return ""; }
};

}  // namespace

void TonnelixApp::set_active_playlist_id(RowId playlist_id) {
    active_playlist_id_ = playlist_id;
}

std::optional<RowId> TonnelixApp::get_active_playlist_id() const {
    return active_playlist_id_;
}

void TonnelixApp::open_playlist_from_listbox(const PlaylistSnapshot& playlists,
                                             QListWidget* listbox) {
    QList<QListWidgetItem*> selected = listbox->selectedItems();
    if (selected.isEmpty()) return;
    const std::string name = selected.first()->text().toStdString();
    for (const PlaylistRow& row : playlists) {
        if (row.name == name) {
            open_playlist(row.id);
            return;
        }
    }
}

void TonnelixApp::open_playlist(RowId playlist_id) {
    set_active_playlist_id(playlist_id);
    QWidget* window = look::new_window(root, QStringLiteral("Playlist"));
    QBoxLayout* layout = look::stacked_layout(window);

    const TrackSnapshot tracks = store.playlist_tracks(playlist_id);
    auto* listbox = new QListWidget(window);
    for (const TrackRow& track : tracks) listbox->addItem(QString::fromStdString(track.title));
    look::size_list(listbox, 50);
    look::place(layout, listbox, 10);
    EventHook::on_mouse(
        listbox->viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, "select_playlist_song",
        [this, listbox, tracks](QMouseEvent*) { select_playlist_song(listbox, tracks); });
    // Consumed: the selection is neither consulted nor changed.
    EventHook::on_mouse(
        listbox->viewport(), QEvent::MouseButtonPress, Qt::RightButton,
        "show_playlist_song_right_click_menu",
        [this, listbox, tracks, playlist_id](QMouseEvent* event) {
            show_playlist_song_right_click_menu(event, listbox, tracks, playlist_id);
        },
        /*consume=*/true);
    window->adjustSize();
    window->show();
}

void TonnelixApp::select_playlist_song(QListWidget* listbox, const TrackSnapshot& tracks) {
    QList<QListWidgetItem*> selected = listbox->selectedItems();
    if (selected.isEmpty()) return;
    const QString title = selected.first()->text();
    // The snapshot's path: the song may have left the library since, its file not.
    if (std::optional<QString> file_path = path_in(tracks, title)) play_song(*file_path, title);
}

void TonnelixApp::show_playlist_song_right_click_menu(QMouseEvent* event, QListWidget* listbox,
                                                      const TrackSnapshot& tracks,
                                                      RowId playlist_id) {
    try {
        int row = nearest_row(listbox, event->position().toPoint().y());
        if (row < 0) throw std::runtime_error("la playlist ne contient aucune chanson");
        std::optional<QString> file_path = path_in(tracks, listbox->item(row)->text());
        if (!file_path) throw NoTrack();
        auto* menu = new QMenu(root);
        menu->setAttribute(Qt::WA_DeleteOnClose);  // a new menu at every press, freed after use
        menu->setTearOffEnabled(false);
        QObject::connect(
            menu->addAction(QStringLiteral("Supprimer de la playlist")), &QAction::triggered, root,
            handler("remove_song_from_playlist", [this, path = *file_path, playlist_id] {
                remove_song_from_playlist(path, playlist_id);
            }));
        menu->popup(event->globalPosition().toPoint());
    } catch (const std::exception& e) {
        write_diagnostic("Erreur avec le menu contextuel de la chanson : ", e.what());
    }
}

void TonnelixApp::remove_song_from_playlist(const QString& song_path, RowId playlist_id) {
    std::optional<RowId> song_id = store.song_id_of_path(song_path.toStdString());
    if (!song_id) {
        throw std::runtime_error("aucune chanson de la bibliothèque n'a ce fichier : " +
                                 song_path.toStdString());
    }
    store.remove_song_from_playlist(playlist_id, *song_id);
    dialogs.information(root, QStringLiteral("Chanson supprimée de la playlist."));
    open_playlist(playlist_id);
}

}  // namespace tonnelix
