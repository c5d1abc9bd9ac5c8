// TonnelixApp's members for playback: the application's operations, short calls into Player.

#include <QFrame>
#include <QItemSelectionModel>
#include <QListView>

#include "app/tonnelix_app.h"
#include "library/title_list_model.h"
#include "playback/duration_probe.h"
#include "playback/player.h"
#include "playback/player_screen.h"
#include "store/library_store.h"

namespace tonnelix {

double TonnelixApp::get_audio_duration(const QString& file_path, std::stop_token stop) {
    return probe_audio_duration(file_path.toStdString(), std::move(stop));
}

void TonnelixApp::show_player() {
    // The window's own focus control: it is kept while another window is active, too.
    QWidget* focus = root->focusWidget();
    if (main_frame->isVisibleTo(root) && focus && main_frame->isAncestorOf(focus)) {
        library_focus_ = focus;
    }
    // Shown before the other is hidden, so the focus always has a visible control to move to.
    player_frame->show();
    main_frame->hide();
    root->adjustSize();                 // the window takes the size of the screen it shows
    player_frame->focus_play_button();  // so Space pauses at once
}

void TonnelixApp::show_library() {
    const bool from_player = player_frame->isVisibleTo(root);
    main_frame->show();
    player_frame->hide();
    root->adjustSize();
    QWidget* focus = root->focusWidget();
    if (from_player || !focus || !main_frame->isAncestorOf(focus)) {
        // Back where the user left the library screen (hiding the player screen moved the focus
        // to whatever control came next); the list, its current row kept, if that one is gone.
        QWidget* back = library_focus_ && library_focus_->isVisibleTo(root) ? library_focus_.data()
                                                                            : library_listbox;
        back->setFocus(Qt::OtherFocusReason);
    }
    wake_title();
}

void TonnelixApp::select_song() {
    QModelIndexList selected = library_listbox->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    QString title = library_model->title(selected.first().row());
    std::optional<std::string> path = store.path_of_title(title.toStdString());
    if (!path) throw std::runtime_error("titre absent de la bibliothèque : " + title.toStdString());
    play_song(QString::fromStdString(*path), title);
}

void TonnelixApp::play_song_by_title(const QString& title) {
    std::optional<std::string> path = store.path_of_title(title.toStdString());
    if (!path) return;
    play_song(QString::fromStdString(*path), title);
}

void TonnelixApp::play_song(const QString& file_path, const QString& title) {
    show_player();
    player->play(file_path, title);  // a file that will not play gets its box from the player
}

void TonnelixApp::update_progress() {
    player->restart_loop();
}

}  // namespace tonnelix
