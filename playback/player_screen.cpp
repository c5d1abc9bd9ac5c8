// TonnelixApp's members for the player screen, a view of Player.

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "app/tonnelix_app.h"
#include "playback/format_time.h"
#include "playback/player.h"
#include "ui/diagnostics.h"
#include "ui/dialogs.h"
#include "ui/elided_label.h"
#include "ui/guard.h"
#include "ui/look.h"

namespace tonnelix {

void TonnelixApp::build_player_screen() {
    auto [frame, layout] = look::dark_screen(root, QStringLiteral("player_frame"));
    player_frame = frame;
    player_frame->hide();

    const QString white_text = QStringLiteral("color: %1;").arg(look::kButtonText);

    song_title = new ElidedLabel(player_frame);  // a long title ends with "…"
    song_title->setFont(look::arial(20));
    song_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    song_title->setStyleSheet(white_text);
    QSize title_box = look::text_box(song_title->font(), 20, 2);
    song_title->setMinimumSize(title_box);
    song_title->setFixedHeight(title_box.height());
    look::place(layout, song_title, 0, /*stretch=*/true);

    progress_label = new QLabel(QStringLiteral("00:00 / 00:00"), player_frame);
    progress_label->setFont(look::arial(14));
    progress_label->setStyleSheet(white_text);
    look::place(layout, progress_label, 0);

    // The slider shows its current value above the trough.
    progress_value_label = new QLabel(QStringLiteral("0"), player_frame);
    progress_value_label->setStyleSheet(white_text);
    look::place(layout, progress_value_label, 0);

    progress_scale = new QSlider(Qt::Horizontal, player_frame);
    progress_scale->setRange(0, 100);
    progress_scale->setSingleStep(1);
    progress_scale->setFixedSize(500, 50);
    progress_scale->setAccessibleName(QStringLiteral("Position dans la chanson"));
    progress_scale->setAccessibleDescription(QStringLiteral("00:00 sur 00:00"));
    progress_scale->setStyleSheet(
        QStringLiteral("QSlider { background: %1; }"
                       "QSlider::groove:horizontal { background: %2; height: 50px; }"
                       "QSlider::handle:horizontal { background: %1; border: 1px solid %3;"
                       " width: 30px; }"
                       "QSlider::handle:horizontal:focus { border: 2px solid %4; }")
            .arg(look::kBackground, look::kButtonBackground, look::kButtonText, look::kFocus));
    QObject::connect(progress_scale, &QSlider::valueChanged, progress_value_label,
                     [label = progress_value_label](int value) { label->setNum(value); });
    look::place(layout, progress_scale, 0);
    // Only the user's own moves seek: a drag when released, a click or a key at once; a tick's
    // setValue triggers no action.
    QObject::connect(progress_scale, &QSlider::sliderReleased, root,
                     handler("seek_song", [this] { seek_song(progress_scale->value()); }));
    QObject::connect(progress_scale, &QSlider::actionTriggered, root,
                     handler("seek_song", [this](int action) {
                         if (action == QAbstractSlider::SliderMove) return;
                         seek_song(progress_scale->sliderPosition());
                     }));

    play_button = look::push_button(QStringLiteral("Pause"), 12, 10, 2, player_frame,
                                    {QStringLiteral("Reprendre"), QStringLiteral("Play")});
    look::place(layout, play_button, 10);
    QObject::connect(play_button, &QPushButton::clicked, root,
                     handler("toggle_play", [this] { toggle_play(); }));

    back_button =
        look::push_button(QStringLiteral("Retour à la bibliothèque"), 15, 20, 2, player_frame);
    look::place(layout, back_button, 10);
    QObject::connect(back_button, &QPushButton::clicked, root,
                     handler("show_library", [this] { show_library(); }));

    layout->addStretch();  // spare room goes below, the widgets stay stacked from the top
}

void TonnelixApp::watch_player() {
    // Each view slot has its widget as context, so it goes with the window.
    QObject::connect(player.get(), &Player::trackChanged, song_title,
                     handler("show_track", [this] { show_track(); }));
    QObject::connect(player.get(), &Player::statusChanged, play_button,
                     handler("show_play_button", [this] { show_play_button(); }));
    QObject::connect(player.get(), &Player::progressed, progress_label,
                     handler("show_progress", [this](double seconds) { show_progress(seconds); }));
    QObject::connect(
        player.get(), &Player::seeked, progress_scale,
        handler("describe_position", [this](double seconds) { describe_position(seconds); }));
    QObject::connect(player.get(), &Player::ended, progress_label,
                     handler("show_idle", [this] { show_idle(player->length()); }));
    QObject::connect(
        player.get(), &Player::failed, progress_label,
        handler("play_song", [this](const QString& file_path, const QString& reason) {
            show_idle(0);
            // The box names the file; the terminal also says why it would not play.
            write_diagnostic("Impossible de lire le fichier : ",
                             (file_path + QStringLiteral(" : ") + reason).toStdString());
            // The refusal comes from the sound thread, maybe while another box is up: this one
            // waits for it rather than open inside it.
            busy.when_idle([this, file_path] {
                guarded("play_song", [&] {
                    if (!root) return;
                    dialogs.error(
                        root, QStringLiteral("Impossible de lire le fichier : %1").arg(file_path));
                });
            });
        }));
    QObject::connect(player.get(), &Player::outputLost, play_button,
                     handler("output_lost", [this](const QString& reason) {
                         write_diagnostic("Sortie audio perdue : ", reason.toStdString());
                         dialogs.error(
                             root, QStringLiteral("La sortie audio a été perdue : %1").arg(reason));
                     }));
    QObject::connect(player.get(), &Player::outputUnavailable, play_button,
                     handler("output_unavailable", [this](const QString& reason) {
                         write_diagnostic("Sortie audio indisponible : ", reason.toStdString());
                         dialogs.error(
                             root,
                             QStringLiteral("La sortie audio est indisponible : %1").arg(reason));
                     }));
}

void TonnelixApp::show_track() {
    song_title->setText(player->title());
    if (player->has_track()) progress_scale->setRange(0, whole_seconds(player->length()));
    // A length known only now (it is probed off the event loop) shows at once, not at the next
    // tick.
    if (player->playing()) show_progress(player->position());
    show_play_button();
}

void TonnelixApp::show_progress(double seconds) {
    if (!progress_scale->isSliderDown()) progress_scale->setValue(whole_seconds(seconds));
    progress_label->setText(format_time(seconds) + QStringLiteral(" / ") +
                            format_time(player->length()));
    describe_position(seconds);
}

void TonnelixApp::describe_position(double seconds) {
    // A screen reader reads the slider as a time, not as a bare number of seconds.
    progress_scale->setAccessibleDescription(format_time(seconds) + QStringLiteral(" sur ") +
                                             format_time(player->length()));
}

void TonnelixApp::show_idle(double length) {
    progress_scale->setValue(0);
    progress_label->setText(QStringLiteral("00:00 / ") + format_time(length));
    progress_scale->setAccessibleDescription(QStringLiteral("00:00 sur ") + format_time(length));
    show_play_button();
}

void TonnelixApp::show_play_button() {
    // "Play" once a track has stopped (or would not start): pressing it starts that track again.
    QString text = QStringLiteral("Pause");
    if (player->paused()) {
        text = QStringLiteral("Reprendre");
    } else if (!player->playing() && player->file_path()) {
        text = QStringLiteral("Play");
    }
    play_button->setText(text);
}

}  // namespace tonnelix
