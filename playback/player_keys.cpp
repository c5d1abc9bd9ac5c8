// TonnelixApp's members for the keyboard's media keys, anywhere in the main window.

#include <QShortcut>

#include "app/tonnelix_app.h"
#include "playback/player.h"
#include "ui/guard.h"

namespace tonnelix {

// Turns four media keys into calls on the player, through shortcuts that `root` owns, so the
// bindings end with that widget.
void TonnelixApp::bind_media_keys() {
    const auto anywhere = [this](Qt::Key key, const char* name, auto action) {
        auto* shortcut = new QShortcut(QKeySequence(QKeyCombination(key)), root);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, root, handler(name, action));
    };
    // The lambdas capture `this`, so `player` is read at each key press, not while binding; it
    // must be valid by the first press.
    anywhere(Qt::Key_MediaPlay, "play", [this] { player->play_or_resume(); });
    anywhere(Qt::Key_MediaPause, "pause", [this] { player->pause(); });
    anywhere(Qt::Key_MediaTogglePlayPause, "toggle_play", [this] { toggle_play(); });
    anywhere(Qt::Key_MediaStop, "stop", [this] { player->stop(); });
}

}  // namespace tonnelix
