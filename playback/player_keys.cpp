// TonnelixApp's members for the player screen's keys and the media keys.

#include <QFrame>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <algorithm>

#include "app/tonnelix_app.h"
#include "playback/format_time.h"
#include "playback/player.h"
#include "ui/guard.h"

namespace tonnelix {

namespace {

// A shortcut for `keys` that holds while the focus is inside `area`.
QShortcut* key_on(QWidget* area, QKeyCombination keys, Qt::ShortcutContext context) {
    auto* shortcut = new QShortcut(QKeySequence(keys), area);
    shortcut->setContext(context);
    return shortcut;
}

}  // namespace

void TonnelixApp::bind_player_keys() {
    const auto on_player_screen = [this](QKeyCombination keys, const char* name, auto action) {
        QObject::connect(key_on(player_frame, keys, Qt::WidgetWithChildrenShortcut),
                         &QShortcut::activated, root, handler(name, action));
    };
    on_player_screen(QKeyCombination(Qt::Key_Left), "seek_song", [this] { seek_from_keys(-5); });
    on_player_screen(QKeyCombination(Qt::Key_Right), "seek_song", [this] { seek_from_keys(5); });
    on_player_screen(QKeyCombination(Qt::Key_Home), "seek_song",
                     [this] { seek_from_keys(std::nullopt); });
    on_player_screen(QKeyCombination(Qt::Key_Escape), "show_library", [this] { show_library(); });

    // The keyboard's media keys, anywhere in the main window.
    const auto anywhere = [this](Qt::Key key, const char* name, auto action) {
        QObject::connect(key_on(root, QKeyCombination(key), Qt::WindowShortcut),
                         &QShortcut::activated, root, handler(name, action));
    };
    anywhere(Qt::Key_MediaPlay, "play", [this] { player->play_or_resume(); });
    anywhere(Qt::Key_MediaPause, "pause", [this] { player->pause(); });
    anywhere(Qt::Key_MediaTogglePlayPause, "toggle_play", [this] { toggle_play(); });
    anywhere(Qt::Key_MediaStop, "stop", [this] { player->stop(); });
}

void TonnelixApp::seek_from_keys(std::optional<int> step) {
    if (!player->playing()) return;  // nothing in the stream to move
    const int now = whole_seconds(player->position());
    const int target =
        step ? std::clamp(now + *step, 0, progress_scale->maximum()) : 0;  // Home: the start
    progress_scale->setValue(target);  // shown at once; setValue itself never seeks
    seek_song(target);                 // the slider's own seek
}

}  // namespace tonnelix
