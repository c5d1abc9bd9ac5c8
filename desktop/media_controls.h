#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "desktop/commands.h"

namespace tonnelix {

class Player;

// Where the media controls stand on the session bus.
inline const QString kMprisObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString kMprisBusName = QStringLiteral("org.mpris.MediaPlayer2.tonnelix");

// A time as the bus gives it, in whole microseconds.
qlonglong microseconds(double seconds);

// The player as the desktop sees it on the session bus (MPRIS2): media keys, the panel's sound
// menu, the lock screen. A view of the Player, like the player screen; what it is asked goes to
// the application's CommandTable as commands. Linux only: Windows has no session bus.
// The bus call being answered is known here, not on the adaptors: QtDBus sets the call's context
// on the object an adaptor belongs to.
class MediaControls final : public QObject, protected QDBusContext {
    Q_OBJECT
  public:
    explicit MediaControls(CommandTable& commands, QObject* parent = nullptr);

    // Puts the controls on `bus` under org.mpris.MediaPlayer2.tonnelix, or under
    // ….tonnelix.instance<pid> when another player holds that name; returns the name taken.
    // Throws std::runtime_error with the bus's text when it cannot.
    QString register_on(const QDBusConnection& bus);

    // The track's object path: its own for each file, NoTrack without one.
    QDBusObjectPath track_id() const;
    QVariantMap metadata() const;
    QString playback_status() const;

    // Answers the bus call under way with an InvalidArgs error carrying `text`.
    void refuse_call(const QString& text);
    // True, having answered the bus call under way with the error "occupé", when the command
    // table refuses `command` now for a handler's loop (see kCommandRules).
    bool refused(Command command);
    // Hands the bus call under way to the command table as `order`: refused with "occupé", or
    // answered, then taken from the event loop.
    void run(const Order& order);
    // Hands the bus call under way to the command table as `order` once the sound thread has
    // looked at its file (`order.text`): the call is answered then, with the InvalidArgs error
    // `refusal` when no regular file opens there (what plays goes on), else as run() does. The
    // event loop never waits for the look.
    void run_once_looked(const Order& order, const QString& refusal);

    CommandTable& commands;
    Player& player;

  private:
    // Calls waiting for the sound thread's look at one file (see run_once_looked).
    struct WaitingLook {
        Order order;
        QString refusal;
        std::vector<std::pair<QDBusMessage, QDBusConnection>> calls;  // none from within
    };
    // Answers the calls waiting for the look at `file_path`, refused for `why` if any, and hands
    // the last one's order on as run() would.
    void looked(const QString& file_path, const std::optional<QString>& why);
    // Sends PropertiesChanged for every published property whose value moved.
    void publish();
    QVariantMap published() const;

    QString connection_name_;  // the bus it is registered on; empty until then
    std::map<QString, WaitingLook> looks_;
    QVariantMap last_sent_;
};

}  // namespace tonnelix
