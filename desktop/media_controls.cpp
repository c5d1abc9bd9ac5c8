/*
 * Publishes the player's state on the bus and turns bus calls into orders for the command table.
 * Going out, player signals lead to publish(), which compares a fresh property map with the last
 * one and sends the differences once register_on() has stored a connection name. Coming in, an
 * order passes through run(), or through run_once_looked() and looked() when its file must be
 * checked first, with the replies held back until then.
 */
#include "desktop/media_controls.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

#include "desktop/mpris_player_adaptor.h"
#include "desktop/mpris_root_adaptor.h"
#include "desktop/tonnelix_adaptor.h"
#include "playback/player.h"
#include "ui/guard.h"

namespace tonnelix {

namespace {

const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

}  // namespace

qlonglong microseconds(double seconds) {
    // Rounded to the nearest, not cut off: 1.5 s gives 1500000.
    return static_cast<qlonglong>(std::llround(seconds * 1e6));
}

MediaControls::MediaControls(CommandTable& table, QObject* parent)
    : QObject(parent), commands(table), player(table.player) {
    // The adaptors are children of this object: it owns them, and ExportAdaptors finds them
    // through it.
    new MprisRootAdaptor(this);
    new TonnelixAdaptor(this);
    auto* player_adaptor = new MprisPlayerAdaptor(this);
    // Taken before the signals are connected, so the first change is compared with the starting
    // state and not with an empty map.
    last_sent_ = published();
    // Whatever moved the player (the window, the bus, a track's end), the desktop hears of it.
    auto publish_now = [this] { guarded("PropertiesChanged", [&] { publish(); }); };
    connect(&player, &Player::statusChanged, this, publish_now);
    connect(&player, &Player::trackChanged, this, publish_now);
    connect(&player, &Player::ended, this, publish_now);
    connect(&player, &Player::volumeChanged, this, publish_now);
    // The position is not among the published properties, so a jump is announced by this signal
    // instead.
    connect(&player, &Player::seeked, player_adaptor, [player_adaptor](double seconds) {
        emit player_adaptor->Seeked(microseconds(seconds));
    });
}

QString MediaControls::register_on(const QDBusConnection& bus) {
    if (!bus.isConnected()) throw std::runtime_error(bus.lastError().message().toStdString());
    QDBusConnection connection(bus);
    // The object goes up before the name, so a client that sees the name can call it straight
    // away.
    if (!connection.registerObject(kMprisObjectPath, this, QDBusConnection::ExportAdaptors)) {
        throw std::runtime_error(connection.lastError().message().toStdString());
    }
    // A second Tonnelix takes a name of its own, as the desktop's players do.
    for (const QString& name :
         {kMprisBusName,
          kMprisBusName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid())}) {
        if (connection.registerService(name)) {
            // publish() finds the same connection again by this name.
            connection_name_ = connection.name();
            return name;
        }
    }
    // Both names were refused: the object is withdrawn, so a failed registration leaves nothing at
    // the path.
    connection.unregisterObject(kMprisObjectPath);
    throw std::runtime_error(connection.lastError().message().toStdString());
}

void MediaControls::refuse_call(const QString& text) {
    // A call from within the program has no bus message to answer.
    if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, text);
}

bool MediaControls::refused(Command command) {
    // The other decisions pass as not refused, so a command with nothing to act on still gets a
    // normal reply.
    if (commands.decide(command) != Decision::refused_busy) return false;
    if (calledFromDBus()) sendErrorReply(QDBusError::Failed, QStringLiteral("occupé"));
    return true;
}

void MediaControls::run(const Order& order) {
    if (refused(order.command)) return;
    // The normal reply leaves when the bus call returns, before the order runs; the table decides
    // afresh then.
    commands.take_later(order);
}

void MediaControls::run_once_looked(const Order& order, const QString& refusal) {
    if (refused(order.command)) return;
    // One look for every call about the same file while it is under way: a flood of calls
    // costs one answer each, not one look each. The last call's order is the one taken.
    const QString file_path = order.text;
    // Inserts only when no look at this file is under way. Three calls before the look ends make
    // one entry, one look_up, three replies, and the third call's order.
    auto [at, fresh] = looks_.try_emplace(file_path);
    WaitingLook& waiting = at->second;
    waiting.order = order;
    waiting.refusal = refusal;
    if (calledFromDBus()) {
        // Stops QtDBus from replying when the call returns. The message and connection are kept
        // because the call's context ends with it.
        setDelayedReply(true);
        waiting.calls.emplace_back(message(), connection());
    }
    if (!fresh) return;
    player.look_up(file_path,
                   [self = QPointer<MediaControls>(this), file_path](std::optional<QString> why) {
                       // The look can finish after the controls are gone.
                       if (self) self->looked(file_path, why);
                   });
}

void MediaControls::looked(const QString& file_path, const std::optional<QString>& why) {
    const auto found = looks_.find(file_path);
    if (found == looks_.end()) return;
    // Moved out and erased before any reply, so a later call about the same file starts a new
    // look.
    WaitingLook waiting = std::move(found->second);
    looks_.erase(found);
    // Decided again, since a handler's loop may have started during the look.
    const bool busy = commands.decide(waiting.order.command) == Decision::refused_busy;
    for (auto& [call, bus] : waiting.calls) {
        if (why) {
            bus.send(call.createErrorReply(QDBusError::InvalidArgs, waiting.refusal));
        } else if (busy) {
            bus.send(call.createErrorReply(QDBusError::Failed, QStringLiteral("occupé")));
        } else {
            bus.send(call.createReply());
        }
    }
    if (why || busy) return;
    // Taken once, however many calls were answered.
    commands.take_later(waiting.order);
}

QDBusObjectPath MediaControls::track_id() const {
    if (!player.has_track() || !player.file_path()) {
        return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    }
    // An object path allows only letters, digits, underscores and slashes, so the file path is
    // hashed into 40 hex digits; the same path gives the same id.
    const QByteArray digest =
        QCryptographicHash::hash(player.file_path()->toUtf8(), QCryptographicHash::Sha1);
    return QDBusObjectPath(QStringLiteral("/org/tonnelix/track/") +
                           QString::fromLatin1(digest.toHex()));
}

QVariantMap MediaControls::metadata() const {
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(track_id()));
    // Without a track the map holds the NoTrack id alone.
    if (!player.has_track() || !player.file_path()) return map;
    map.insert(QStringLiteral("xesam:title"), player.title());
    map.insert(
        QStringLiteral("xesam:url"),
        QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(*player.file_path()).absoluteFilePath())
                                .toEncoded(QUrl::FullyEncoded)));
    map.insert(QStringLiteral("mpris:length"), microseconds(player.length()));
    return map;
}

QString MediaControls::playback_status() const {
    switch (player.status()) {
        case Player::Status::playing:
            return QStringLiteral("Playing");
        case Player::Status::paused:
            return QStringLiteral("Paused");
        case Player::Status::stopped:
            break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap MediaControls::published() const {
    const bool loaded = player.has_track();
    return {
        {QStringLiteral("PlaybackStatus"), playback_status()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("Volume"), player.volume()},
        {QStringLiteral("CanPlay"), loaded},
        {QStringLiteral("CanPause"), loaded},
        {QStringLiteral("CanSeek"), loaded},
    };
}

void MediaControls::publish() {
    const QVariantMap now = published();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A key missing from the last map yields an invalid value, which differs and so counts as
        // changed.
        if (last_sent_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    }
    // Stored even when nothing is sent, so changes made before registration are not announced
    // later.
    last_sent_ = now;
    if (changed.isEmpty() || connection_name_.isEmpty()) return;
    QDBusMessage signal = QDBusMessage::createSignal(
        kMprisObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The signal's three arguments are the interface, the changed values, and the names
    // invalidated without a value: none, as the values travel along.
    signal << kPlayerInterface << changed << QStringList();
    QDBusConnection(connection_name_).send(signal);
}

}  // namespace tonnelix
