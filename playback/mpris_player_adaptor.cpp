#include "playback/mpris_player_adaptor.h"

#include "library/audio_formats.h"
#include "playback/open_argument.h"
#include "playback/player.h"

namespace tonnelix {

MprisPlayerAdaptor::MprisPlayerAdaptor(MediaControls* controls)
    : QDBusAbstractAdaptor(controls), controls_(controls) {}

double MprisPlayerAdaptor::volume() const {
    return controls_->player.volume();
}

void MprisPlayerAdaptor::set_volume(double volume) {
    // Outside 0..1 (or not a number) is ignored: nothing changes.
    controls_->run(BusCommand::volume,
                   [&player = controls_->player, volume] { player.set_volume(volume); });
}

qlonglong MprisPlayerAdaptor::position() const {
    return microseconds(controls_->player.position());  // the stream's own, read when asked
}

bool MprisPlayerAdaptor::loaded() const {
    return controls_->player.has_track();
}

void MprisPlayerAdaptor::PlayPause() {
    if (!loaded()) return;
    controls_->run(BusCommand::play_pause, [&player = controls_->player] { player.toggle(); });
}

void MprisPlayerAdaptor::Play() {
    if (!loaded()) return;
    controls_->run(BusCommand::play, [&player = controls_->player] { player.play_or_resume(); });
}

void MprisPlayerAdaptor::Pause() {
    controls_->run(BusCommand::pause, [&player = controls_->player] { player.pause(); });
}

void MprisPlayerAdaptor::Stop() {
    controls_->run(BusCommand::stop, [&player = controls_->player] { player.stop(); });
}

void MprisPlayerAdaptor::Seek(qlonglong Offset) {
    controls_->run(BusCommand::seek, [&player = controls_->player, Offset] {
        if (!player.playing()) return;
        // In seconds as a real number, so no offset overflows; clamped at 0 by the player.
        player.seek_to(player.position() + double(Offset) / 1e6);
    });
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    controls_->run(BusCommand::set_position, [controls = controls_, TrackId, Position] {
        Player& player = controls->player;
        if (!player.playing() || TrackId != controls->track_id()) return;
        if (Position < 0 || Position > microseconds(player.length())) return;
        player.seek_to(double(Position) / 1e6);
    });
}

void MprisPlayerAdaptor::OpenUri(const QString& Uri) {
    if (controls_->refused(BusCommand::open_uri)) return;
    // One answer whatever the reason: any peer on the bus may ask, and must not learn from it
    // which paths exist or can be read.
    const QString refusal = QStringLiteral("Impossible de lire ce fichier : %1").arg(Uri);
    const std::optional<QString> found = audio_file_named(Uri, /*paths_too=*/false);
    if (!found) {
        controls_->refuse_call(refusal);
        return;
    }
    controls_->run_once_looked(
        BusCommand::open_uri, *found, refusal,
        [commands = controls_->commands, file = *found] { commands.open_file(file); });
}

}  // namespace tonnelix
