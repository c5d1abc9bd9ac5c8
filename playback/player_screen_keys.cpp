// The player screen's own keys: seeking from the keyboard and the way back.

#include <QShortcut>
#include <QSlider>
#include <algorithm>

#include "playback/format_time.h"
#include "playback/player.h"
#include "playback/player_screen.h"
#include "ui/guard.h"

namespace tonnelix {

void PlayerScreen::bind_keys() {
    // Each holds while the focus is anywhere on the screen.
    const auto on_screen = [this](Qt::Key key, const char* name, auto action) {
        auto* shortcut = new QShortcut(QKeySequence(QKeyCombination(key)), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, handler(name, action));
    };
    on_screen(Qt::Key_Left, "seek_song", [this] { seek_from_keys(-5); });
    on_screen(Qt::Key_Right, "seek_song", [this] { seek_from_keys(5); });
    on_screen(Qt::Key_Home, "seek_song", [this] { seek_from_keys(std::nullopt); });
    on_screen(Qt::Key_Escape, "show_library", [this] { emit library_asked(); });
}

void PlayerScreen::seek_from_keys(std::optional<int> step) {
    if (!player_.playing()) return;  // nothing in the stream to move
    const int now = whole_seconds(player_.position());
    const int target =
        step ? std::clamp(now + *step, 0, progress_scale->maximum()) : 0;  // Home: the start
    progress_scale->setValue(target);  // shown at once; setValue itself never seeks
    emit seek_asked(target);           // the slider's own seek
}

}  // namespace tonnelix
