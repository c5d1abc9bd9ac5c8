#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "app/dialogs.h"
#include "app/tonnelix_app.h"
#include "library/title_list_model.h"
#include "playback/audio_output.h"
#include "playback/duration_probe.h"
#include "playback/format_time.h"
#include "store/library_store.h"

namespace tonnelix {

double TonnelixApp::get_audio_duration(const QString& file_path) {
    return probe_audio_duration(file_path.toStdString());
}

void TonnelixApp::show_player() {
    main_frame->hide();
    player_frame->show();
    root->adjustSize();  // the window takes the size of the screen it shows
}

void TonnelixApp::show_library() {
    player_frame->hide();
    main_frame->show();
    root->adjustSize();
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
    audio.halt();
    progress_timer->stop();  // one progress loop at a time
    show_player();
    song_title->setText(title);
    last_track_ = {file_path, title};
    try {
        audio.play_file(file_path.toStdString());
    } catch (const std::exception&) {
        // Nothing plays, so nothing on the screen may look as if it did.
        playing = false;
        paused = false;
        song_length = 0;
        show_idle(0);
        dialogs.error(root, QStringLiteral("Impossible de lire le fichier : %1").arg(file_path));
        return;
    }
    song_length = get_audio_duration(file_path);
    if (song_length <= 0) song_length = audio.stream_length();
    progress_scale->setRange(0, static_cast<int>(song_length));
    playing = true;
    paused = false;
    play_button->setText(QStringLiteral("Pause"));
    update_progress();
}

void TonnelixApp::toggle_play() {
    if (!playing && last_track_) {
        // "Play" after the end (or after a file that would not play) starts that track again.
        play_song(last_track_->first, last_track_->second);
        return;
    }
    if (paused) {
        audio.resume();
        play_button->setText(QStringLiteral("Pause"));
        paused = false;
        // A tick that ran while paused ended the loop; without it the screen would freeze.
        if (playing && !progress_timer->isActive()) update_progress();
        return;
    }
    audio.pause();
    play_button->setText(QStringLiteral("Reprendre"));
    paused = true;
}

void TonnelixApp::seek_song(int value) {
    audio.set_position(value);  // already whole seconds
}

void TonnelixApp::update_progress() {
    progress_timer->stop();
    progress_tick();
}

void TonnelixApp::progress_tick() {
    if (!playing || paused) return;  // the loop ends here
    // The stream's own position, so the time stays right after a seek.
    double current = double(audio.position_ms()) / 1000.0;
    // A stream that stopped by itself has ended, even short of the probed length.
    if (current >= song_length || !audio.is_active()) {
        playing = false;
        audio.halt();
        show_idle(song_length);
        return;
    }
    if (!progress_scale->isSliderDown()) progress_scale->setValue(static_cast<int>(current));
    progress_label->setText(format_time(current) + QStringLiteral(" / ") +
                            format_time(song_length));
    progress_timer->start(1000);  // counted from the end of this tick
}

void TonnelixApp::show_idle(double length) {
    progress_scale->setValue(0);
    progress_label->setText(QStringLiteral("00:00 / ") + format_time(length));
    play_button->setText(QStringLiteral("Play"));
}

}  // namespace tonnelix
