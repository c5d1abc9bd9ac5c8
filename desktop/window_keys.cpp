// The main window's own commands: the keyboard's media keys anywhere in it, and the player
// screen's asks.

#include "desktop/window_keys.h"

#include <QShortcut>
#include <QWidget>

#include "desktop/commands.h"
#include "playback/player_screen.h"
#include "ui/guard.h"

namespace tonnelix {

void bind_window_keys(QWidget* window, PlayerScreen& screen, CommandTable& commands) {
    // The shortcut is a child of the window and is deleted with it. The handler holds the command
    // table by reference, so the table must stay alive as long as the window can deliver keys.
    const auto anywhere = [window, &commands](Qt::Key key, const char* name, Command command) {
        auto* shortcut = new QShortcut(QKeySequence(QKeyCombination(key)), window);
        // Works whichever child widget has the focus; Qt::WidgetShortcut would need it on the
        // window itself.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window,
                         handler(name, [&commands, command] { commands.take({command}); }));
    };
    // Sends resume, where the bus's Play() sends Command::play.
    anywhere(Qt::Key_MediaPlay, "play", Command::resume);
    anywhere(Qt::Key_MediaPause, "pause", Command::pause);
    anywhere(Qt::Key_MediaTogglePlayPause, "toggle_play", Command::toggle_play);
    anywhere(Qt::Key_MediaStop, "stop", Command::stop);
    QObject::connect(
        &screen, &PlayerScreen::toggle_play_asked, window,
        handler("toggle_play", [&commands] { commands.take({Command::toggle_play}); }));
    // An absolute position in whole seconds, not an offset: 90 is taken as seek_to 90.0.
    QObject::connect(&screen, &PlayerScreen::seek_asked, window,
                     handler("seek_song", [&commands](int seconds) {
                         commands.take({Command::seek_to, double(seconds)});
                     }));
}

}  // namespace tonnelix
