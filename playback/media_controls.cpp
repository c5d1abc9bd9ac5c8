/*
 * Puts the player on D-Bus as an MPRIS media player, with one more interface through which a
 * second start hands over its argument. Incoming calls reach the adaptors, which act on the Player
 * or on the MediaCommands callbacks. In the other direction, the player's signals lead to
 * publish(), which compares the present properties with last_sent_ and sends the difference.
 * Nothing is sent until register_on() has obtained a name. hand_to_running_tonnelix() is the
 * client's end of the same names and paths.
 */
#include "playback/media_controls.h"

#include <unistd.h>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <stdexcept>

#include "library/audio_formats.h"
#include "playback/open_argument.h"
#include "playback/player.h"
#include "ui/guard.h"

namespace tonnelix {

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
// register_on() claims this name and hand_to_running_tonnelix() looks for it, so both must keep
// using the same one. MPRIS clients find players by the part before the last dot.
const QString kBusName = QStringLiteral("org.mpris.MediaPlayer2.tonnelix");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// MPRIS counts time in whole microseconds: 2.5 s becomes 2500000. Rounding keeps a product that
// falls just under a whole number from losing one.
qlonglong microseconds(double seconds) {
    return static_cast<qlonglong>(std::llround(seconds * 1e6));
}

}  // namespace

MediaControls::MediaControls(Player& model, MediaCommands what_to_do, QObject* parent)
    : QObject(parent), player(model), commands(std::move(what_to_do)) {
    // The adaptors are children of this object, which deletes them, and ExportAdaptors in
    // register_on() exports them from it. They must therefore exist before registration.
    new MprisRootAdaptor(this);
    new TonnelixAdaptor(this);
    auto* player_adaptor = new MprisPlayerAdaptor(this);
    // The starting point for publish(): the first signal carries only what has changed since
    // construction.
    last_sent_ = published();
    // Whatever moved the player (the window, the bus, a track's end), the desktop hears of it.
    auto publish_now = [this] { guarded("PropertiesChanged", [&] { publish(); }); };
    connect(&player, &Player::statusChanged, this, publish_now);
    connect(&player, &Player::trackChanged, this, publish_now);
    connect(&player, &Player::ended, this, publish_now);
    connect(&player, &Player::volumeChanged, this, publish_now);
    // A jump has its own signal because the position is not among the properties publish()
    // compares.
    connect(&player, &Player::seeked, player_adaptor, [player_adaptor](double seconds) {
        emit player_adaptor->Seeked(microseconds(seconds));
    });
}

QString MediaControls::register_on(const QDBusConnection& bus) {
    if (!bus.isConnected()) throw std::runtime_error(bus.lastError().message().toStdString());
    QDBusConnection connection(bus);
    // The object goes on the bus before the name, so a client that sees the name appear finds
    // something to call.
    if (!connection.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) {
        throw std::runtime_error(connection.lastError().message().toStdString());
    }
    // A second Tonnelix takes a name of its own, as the desktop's players do.
    for (const QString& name :
         {kBusName, kBusName + QStringLiteral(".instance%1").arg(::getpid())}) {
        // Process 4321 would fall back to the name ending in ".instance4321".
        // hand_to_running_tonnelix() does not look for such a name, so arguments go to the holder
        // of the plain one.
        if (connection.registerService(name)) {
            // Also what lets publish() start sending: it stays silent while this is empty.
            connection_name_ = connection.name();
            return name;
        }
    }
    // Neither name was obtained, so the object is withdrawn before the failure is reported.
    connection.unregisterObject(kObjectPath);
    throw std::runtime_error(connection.lastError().message().toStdString());
}

void MediaControls::refuse_call(const QString& text) {
    if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, text);
}

// On true the caller must simply return: the bus caller has already been sent its error. An unset
// busy callback counts as not busy.
bool MediaControls::refused_while_busy() {
    if (!commands.busy || !commands.busy()) return false;
    if (calledFromDBus()) sendErrorReply(QDBusError::Failed, QStringLiteral("occupé"));
    return true;
}

QDBusObjectPath MediaControls::track_id() const {
    if (!player.has_track() || !player.file_path()) {
        return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    }
    // A D-Bus object path allows only letters, digits, underscores and slashes, which a file path
    // can break, so its hash in hex stands for it. The same path gives the same id each time,
    // which SetPosition relies on.
    const QByteArray digest =
        QCryptographicHash::hash(player.file_path()->toUtf8(), QCryptographicHash::Sha1);
    return QDBusObjectPath(QStringLiteral("/org/tonnelix/track/") +
                           QString::fromLatin1(digest.toHex()));
}

QVariantMap MediaControls::metadata() const {
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(track_id()));
    // With no track, the map holds the NoTrack id alone.
    if (!player.has_track() || !player.file_path()) return map;
    map.insert(QStringLiteral("xesam:title"), player.title());
    // The path is made absolute because a client does not share this process's working directory,
    // and encoded so that a space goes out as %20.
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

// The properties whose changes are announced. Position is left out since it moves constantly while
// playing; clients read it when they need it.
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
        // After a pause, for example, PlaybackStatus differs and goes out while an unchanged
        // Volume does not.
        if (last_sent_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    }
    // Updated even when nothing can be sent yet, so changes made before registration are not
    // announced later.
    last_sent_ = now;
    if (changed.isEmpty() || connection_name_.isEmpty()) return;
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The signal's three arguments are the interface, the changed values, and the names of
    // properties changed without a value, of which there are none.
    signal << kPlayerInterface << changed << QStringList();
    QDBusConnection(connection_name_).send(signal);
}

MprisRootAdaptor::MprisRootAdaptor(MediaControls* controls)
    : QDBusAbstractAdaptor(controls), controls_(controls) {}

QStringList MprisRootAdaptor::supported_mime_types() const {
    return audio_mime_types();
}

void MprisRootAdaptor::Raise() {
    guarded("Raise", [&] { controls_->commands.raise(); });
}

// The callbacks are copied into the timer's function, and controls_ is its context: if that object
// is destroyed first, the call is dropped.
void MprisRootAdaptor::Quit() {
    // After the reply has gone out, as a close request from the window manager.
    QTimer::singleShot(0, controls_, [commands = controls_->commands] {
        guarded("Quit", [&] { commands.quit(); });
    });
}

TonnelixAdaptor::TonnelixAdaptor(MediaControls* controls)
    : QDBusAbstractAdaptor(controls), controls_(controls) {}

void TonnelixAdaptor::Open(const QString& argument) {
    // From the event loop once the caller has its reply: a box never opens inside the bus call.
    QTimer::singleShot(0, controls_, [commands = controls_->commands, argument] {
        guarded("Open", [&] { commands.open_argument(argument); });
    });
}

// True means the running program answered Open, not that the file plays: Open replies before it
// handles the argument.
bool hand_to_running_tonnelix(const QString& argument) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    if (!bus.interface()->isServiceRegistered(kBusName).value()) return false;
    auto call = [&](const QString& interface, const QString& method, const QVariantList& args) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(kBusName, kObjectPath, interface, method);
        message.setArguments(args);
        // Blocks this process for up to 5 seconds; an error reply or a timeout counts as a
        // failure.
        return bus.call(message, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
    };
    if (!call(QStringLiteral("org.tonnelix.Tonnelix"), QStringLiteral("Open"), {argument})) {
        return false;
    }
    // Its result is ignored: the argument has already been accepted, and false here would tell the
    // caller otherwise.
    call(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Raise"), {});
    return true;
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MediaControls* controls)
    : QDBusAbstractAdaptor(controls), controls_(controls) {}

double MprisPlayerAdaptor::volume() const {
    return controls_->player.volume();
}

void MprisPlayerAdaptor::set_volume(double volume) {
    // Outside 0..1 (or not a number) is ignored: nothing changes.
    guarded("Volume", [&] { controls_->player.set_volume(volume); });
}

qlonglong MprisPlayerAdaptor::position() const {
    return microseconds(controls_->player.position());  // the stream's own, read when asked
}

bool MprisPlayerAdaptor::loaded() const {
    return controls_->player.has_track();
}

void MprisPlayerAdaptor::PlayPause() {
    guarded("PlayPause", [&] {
        // loaded() comes first because refused_while_busy() sends an error: with no track the call
        // does nothing and succeeds, even while busy.
        if (loaded() && !controls_->refused_while_busy()) controls_->player.toggle();
    });
}

void MprisPlayerAdaptor::Play() {
    guarded("Play", [&] {
        if (loaded() && !controls_->refused_while_busy()) controls_->player.play_or_resume();
    });
}

void MprisPlayerAdaptor::Pause() {
    guarded("Pause", [&] { controls_->player.pause(); });
}

void MprisPlayerAdaptor::Stop() {
    guarded("Stop", [&] { controls_->player.stop(); });
}

// Offset is relative and may be negative: from 10 s, -2500000 leads to 7.5 s.
void MprisPlayerAdaptor::Seek(qlonglong Offset) {
    guarded("Seek", [&] {
        Player& player = controls_->player;
        if (!player.playing()) return;
        // In seconds as a real number, so no offset overflows; clamped at 0 by the player.
        player.seek_to(player.position() + double(Offset) / 1e6);
    });
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    guarded("SetPosition", [&] {
        Player& player = controls_->player;
        // A client may still be showing the previous track; its id no longer matches, so its
        // position is not applied to the new one.
        if (!player.playing() || TrackId != controls_->track_id()) return;
        // Compared in microseconds with the same rounding as mpris:length, so a client may send
        // back exactly the length it was given. For a 180 s track, 180000000 is accepted and
        // 180000001 ignored.
        if (Position < 0 || Position > microseconds(player.length())) return;
        player.seek_to(double(Position) / 1e6);
    });
}

void MprisPlayerAdaptor::OpenUri(const QString& Uri) {
    guarded("OpenUri", [&] {
        // Tested before the address is looked at, so a busy program answers the same for good and
        // bad ones.
        if (controls_->refused_while_busy()) return;
        const std::optional<QString> found = audio_file_named(Uri, /*paths_too=*/false);
        if (!found) {
            // One answer whatever the reason: any peer on the bus may ask, and must not learn
            // from it which paths exist or can be read.
            controls_->refuse_call(QStringLiteral("Impossible de lire ce fichier : %1").arg(Uri));
            return;
        }
        // Copied by value into the timer's function, which runs after found has gone.
        const QString file = *found;
        // Played from the event loop once the call has its reply: a file that will not play
        // gets its error box there, never inside the bus call.
        QTimer::singleShot(0, controls_, [commands = controls_->commands, file] {
            guarded("OpenUri", [&] {
                // A box may have opened since the call was answered: this one is dropped then.
                if (commands.busy && commands.busy()) return;
                commands.open_file(file);
            });
        });
    });
}

}  // namespace tonnelix
