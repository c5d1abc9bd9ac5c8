#include "desktop/mpris_player_adaptor.h"

#include "desktop/open_argument.h"
#include "playback/player.h"

namespace tonnelix {

MprisPlayerAdaptor::MprisPlayerAdaptor(MediaControls* controls)
    : QDBusAbstractAdaptor(controls), controls_(controls) {}

double MprisPlayerAdaptor::volume() const {
    return controls_->player.volume();
}

void MprisPlayerAdaptor::set_volume(double volume) {
    controls_->run({Command::volume, volume});
}

qlonglong MprisPlayerAdaptor::position() const {
    return microseconds(controls_->player.position());  // the stream's own, read when asked
}

bool MprisPlayerAdaptor::loaded() const {
    return controls_->player.has_track();
}

void MprisPlayerAdaptor::PlayPause() {
    controls_->run({Command::play_pause});
}

void MprisPlayerAdaptor::Play() {
    controls_->run({Command::play});
}

void MprisPlayerAdaptor::Pause() {
    controls_->run({Command::pause});
}

void MprisPlayerAdaptor::Stop() {
    controls_->run({Command::stop});
}

void MprisPlayerAdaptor::Seek(qlonglong Offset) {
    controls_->run({Command::seek_by, double(Offset) / 1e6});
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    // Another track's position is nobody's to set: answered, and nothing is done.
    const std::optional<QString>& file = controls_->player.file_path();
    if (TrackId != controls_->track_id() || !file) return;
    controls_->run({Command::set_position, double(Position) / 1e6, *file});
}

void MprisPlayerAdaptor::OpenUri(const QString& Uri) {
    if (controls_->refused(Command::open_uri)) return;
    // One answer whatever the reason: any peer on the bus may ask, and must not learn from it
    // which paths exist or can be read.
    const QString refusal = QStringLiteral("Impossible de lire ce fichier : %1").arg(Uri);
    const std::optional<QString> found = audio_file_named(Uri, /*paths_too=*/false);
    if (!found) {
        controls_->refuse_call(refusal);
        return;
    }
    controls_->run_once_looked({Command::open_uri, 0, *found}, refusal);
}

}  // namespace tonnelix
