// The player screen: its widgets, and how it shows what Player says.

#include "playback/player_screen.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "playback/format_time.h"
#include "playback/player.h"
#include "ui/elided_label.h"
#include "ui/guard.h"
#include "ui/look.h"

namespace tonnelix {

PlayerScreen::PlayerScreen(const Player& player, QWidget* parent)
    : QFrame(parent), player_(player) {
    setObjectName(QStringLiteral("player_frame"));
    hide();
    build();
    bind_keys();
    watch_player();
}

void PlayerScreen::build() {
    look::paint_dark(this);
    QBoxLayout* layout = look::stacked_layout(this);
    const QString white_text = QStringLiteral("color: %1;").arg(look::kButtonText);

    song_title = new ElidedLabel(this);  // a long title ends with "…"
    song_title->setObjectName(QStringLiteral("song_title"));
    song_title->setFont(look::arial(20));
    song_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    song_title->setStyleSheet(white_text);
    QSize title_box = look::text_box(song_title->font(), 20, 2);
    song_title->setMinimumSize(title_box);
    song_title->setFixedHeight(title_box.height());
    look::place(layout, song_title, 0, /*stretch=*/true);

    progress_label = new QLabel(QStringLiteral("00:00 / 00:00"), this);
    progress_label->setObjectName(QStringLiteral("progress_label"));
    progress_label->setFont(look::arial(14));
    progress_label->setStyleSheet(white_text);
    look::place(layout, progress_label, 0);

    // The slider shows its current value above the trough.
    progress_value_label = new QLabel(QStringLiteral("0"), this);
    progress_value_label->setObjectName(QStringLiteral("progress_value_label"));
    progress_value_label->setStyleSheet(white_text);
    look::place(layout, progress_value_label, 0);

    progress_scale = new QSlider(Qt::Horizontal, this);
    progress_scale->setObjectName(QStringLiteral("progress_scale"));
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
    connect(progress_scale, &QSlider::valueChanged, progress_value_label,
            [label = progress_value_label](int value) { label->setNum(value); });
    look::place(layout, progress_scale, 0);
    // Only the user's own moves seek: a drag when released, a click or a key at once; a tick's
    // setValue triggers no action.
    connect(progress_scale, &QSlider::sliderReleased, this,
            [this] { emit seek_asked(progress_scale->value()); });
    connect(progress_scale, &QSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderMove) return;
        emit seek_asked(progress_scale->sliderPosition());
    });

    play_button = look::push_button(QStringLiteral("Pause"), 12, 10, 2, this,
                                    {QStringLiteral("Reprendre"), QStringLiteral("Play")});
    play_button->setObjectName(QStringLiteral("play_button"));
    look::place(layout, play_button, 10);
    connect(play_button, &QPushButton::clicked, this, &PlayerScreen::toggle_play_asked);

    back_button = look::push_button(QStringLiteral("Retour à la bibliothèque"), 15, 20, 2, this);
    back_button->setObjectName(QStringLiteral("back_button"));
    look::place(layout, back_button, 10);
    connect(back_button, &QPushButton::clicked, this, &PlayerScreen::library_asked);

    layout->addStretch();  // spare room goes below, the widgets stay stacked from the top
}

void PlayerScreen::watch_player() {
    // The screen is each slot's context, so the slots go with it.
    connect(&player_, &Player::trackChanged, this, handler("show_track", [this] { show_track(); }));
    connect(&player_, &Player::statusChanged, this,
            handler("show_play_button", [this] { show_play_button(); }));
    connect(&player_, &Player::progressed, this,
            handler("show_progress", [this](double seconds) { show_progress(seconds); }));
    connect(&player_, &Player::seeked, this,
            handler("describe_position", [this](double seconds) { describe_position(seconds); }));
    connect(&player_, &Player::ended, this,
            handler("show_idle", [this] { show_idle(player_.length()); }));
    // The box that says so is the application's; the screen only goes idle.
    connect(&player_, &Player::failed, this, handler("show_idle", [this] { show_idle(0); }));
}

void PlayerScreen::focus_play_button() {
    play_button->setFocus(Qt::OtherFocusReason);
}

QString PlayerScreen::shown_title() const {
    return song_title->text();
}

QString PlayerScreen::shown_time() const {
    return progress_label->text();
}

QString PlayerScreen::button_text() const {
    return play_button->text();
}

int PlayerScreen::slider_value() const {
    return progress_scale->value();
}

int PlayerScreen::slider_minimum() const {
    return progress_scale->minimum();
}

int PlayerScreen::slider_maximum() const {
    return progress_scale->maximum();
}

QString PlayerScreen::slider_description() const {
    return progress_scale->accessibleDescription();
}

void PlayerScreen::press_play_button() {
    play_button->click();
}

void PlayerScreen::press_back_button() {
    back_button->click();
}

void PlayerScreen::move_slider(QAbstractSlider::SliderAction action) {
    progress_scale->triggerAction(action);
}

void PlayerScreen::drag_slider_to(int seconds) {
    progress_scale->setSliderDown(true);
    progress_scale->setSliderPosition(seconds);
    progress_scale->setSliderDown(false);
}

void PlayerScreen::show_track() {
    song_title->setText(player_.title());
    if (player_.has_track()) progress_scale->setRange(0, whole_seconds(player_.length()));
    // A length known only now (it is probed off the event loop) shows at once, not at the next
    // tick.
    if (player_.playing()) show_progress(player_.position());
    show_play_button();
}

void PlayerScreen::show_progress(double seconds) {
    if (!progress_scale->isSliderDown()) progress_scale->setValue(whole_seconds(seconds));
    progress_label->setText(format_time(seconds) + QStringLiteral(" / ") +
                            format_time(player_.length()));
    describe_position(seconds);
}

void PlayerScreen::describe_position(double seconds) {
    // A screen reader reads the slider as a time, not as a bare number of seconds.
    progress_scale->setAccessibleDescription(format_time(seconds) + QStringLiteral(" sur ") +
                                             format_time(player_.length()));
}

void PlayerScreen::show_idle(double length) {
    progress_scale->setValue(0);
    progress_label->setText(QStringLiteral("00:00 / ") + format_time(length));
    progress_scale->setAccessibleDescription(QStringLiteral("00:00 sur ") + format_time(length));
    show_play_button();
}

void PlayerScreen::show_play_button() {
    // "Play" once a track has stopped (or would not start): pressing it starts that track again.
    QString text = QStringLiteral("Pause");
    if (player_.paused()) {
        text = QStringLiteral("Reprendre");
    } else if (!player_.playing() && player_.file_path()) {
        text = QStringLiteral("Play");
    }
    play_button->setText(text);
}

}  // namespace tonnelix
