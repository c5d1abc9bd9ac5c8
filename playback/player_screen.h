#pragma once

#include <QAbstractSlider>
#include <QFrame>
#include <QString>
#include <optional>

class QLabel;
class QPushButton;
class QSlider;

namespace tonnelix {

class Player;

// The player screen, a view of Player: the track's title, its time, the seek slider, the pause
// button and the way back to the library. It shows what the player says and asks, by its signals,
// for what the user does; it plays nothing itself.
class PlayerScreen final : public QFrame {
    Q_OBJECT
  public:
    // Builds the screen and its keys in `parent` (hidden), showing what `player` holds, and follows
    // the player's signals for the screen's life.
    PlayerScreen(const Player& player, QWidget* parent);

    // Gives the keyboard focus to the pause button, so that Space pauses at once.
    void focus_play_button();

    // The title shown, the track's or none.
    QString shown_title() const;
    // The time shown: elapsed, then the length ("00:42 / 03:05").
    QString shown_time() const;
    // The pause button's text: "Pause", "Reprendre" or "Play".
    QString button_text() const;
    // The slider's position, in whole seconds.
    int slider_value() const;
    // The slider's range, in whole seconds from 0.
    int slider_minimum() const;
    int slider_maximum() const;
    // What the slider says to a screen reader ("00:42 sur 03:05").
    QString slider_description() const;

    // Presses the pause button, as a click does.
    void press_play_button();
    // Presses the button back to the library, as a click does.
    void press_back_button();
    // Moves the slider as a key or a click in its trough does: it seeks at once.
    void move_slider(QAbstractSlider::SliderAction action);
    // Drags the slider's handle to `seconds` and releases it: it seeks once, on the release.
    void drag_slider_to(int seconds);

  signals:
    // The user pressed the pause button (or its key).
    void toggle_play_asked();
    // The user moved the slider, or a key moved the track, to `seconds` from its start.
    void seek_asked(int seconds);
    // The user asked for the library screen.
    void library_asked();

  private:
    // playback/player_screen.cpp
    void build();
    void watch_player();
    void show_track();
    void show_progress(double seconds);
    void describe_position(double seconds);
    void show_idle(double length);
    void show_play_button();
    // playback/player_screen_keys.cpp
    void bind_keys();
    // Asks for a seek `step` seconds from the position (to the start with none), as the slider
    // would, and shows it on the slider at once.
    void seek_from_keys(std::optional<int> step);

    const Player& player_;
    QLabel* song_title = nullptr;
    QLabel* progress_label = nullptr;
    QLabel* progress_value_label = nullptr;  // the slider's value, shown above it
    QSlider* progress_scale = nullptr;
    QPushButton* play_button = nullptr;
    QPushButton* back_button = nullptr;
};

}  // namespace tonnelix
