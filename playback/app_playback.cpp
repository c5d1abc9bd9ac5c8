// TonnelixApp's members for playback: the application's operations, short calls into Player.

#include <QFrame>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>

#include "app/tonnelix_app.h"
#include "library/title_list_model.h"
#include "playback/duration_probe.h"
#include "playback/player.h"
#include "store/library_store.h"

namespace tonnelix {

double TonnelixApp::get_audio_duration(const QString& file_path) {
    return probe_audio_duration(file_path.toStdString());
}

void TonnelixApp::show_player() {
    main_frame->hide();
    player_frame->show();
    root->adjustSize();  // the window takes the size of the screen it shows
    play_button->setFocus(Qt::OtherFocusReason);  // so Space pauses at once
}

void TonnelixApp::show_library() {
    player_frame->hide();
    main_frame->show();
    root->adjustSize();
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

void TonnelixApp::toggle_play() {
    player->toggle();
}

void TonnelixApp::seek_song(int value) {
    player->seek_to(value);  // already whole seconds
}

void TonnelixApp::update_progress() {
    player->restart_loop();
}

}  // namespace tonnelix
