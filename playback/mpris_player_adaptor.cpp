#include "playback/mpris_player_adaptor.h"

#include <QTimer>

#include "library/audio_formats.h"
#include "playback/open_argument.h"
#include "playback/player.h"
#include "ui/guard.h"

namespace tonnelix {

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
        if (!player.playing() || TrackId != controls_->track_id()) return;
        if (Position < 0 || Position > microseconds(player.length())) return;
        player.seek_to(double(Position) / 1e6);
    });
}

void MprisPlayerAdaptor::OpenUri(const QString& Uri) {
    guarded("OpenUri", [&] {
        if (controls_->refused_while_busy()) return;
        const std::optional<QString> found = audio_file_named(Uri, /*paths_too=*/false);
        if (!found) {
            // One answer whatever the reason: any peer on the bus may ask, and must not learn
            // from it which paths exist or can be read.
            controls_->refuse_call(QStringLiteral("Impossible de lire ce fichier : %1").arg(Uri));
            return;
        }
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
