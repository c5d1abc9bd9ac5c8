#include "playback/mpris_root_adaptor.h"

#include <QTimer>

#include "library/audio_formats.h"
#include "ui/guard.h"

namespace tonnelix {

MprisRootAdaptor::MprisRootAdaptor(MediaControls* controls)
    : QDBusAbstractAdaptor(controls), controls_(controls) {}

QStringList MprisRootAdaptor::supported_mime_types() const {
    return audio_mime_types();
}

void MprisRootAdaptor::Raise() {
    guarded("Raise", [&] { controls_->commands.raise(); });
}

void MprisRootAdaptor::Quit() {
    // After the reply has gone out, as a close request from the window manager.
    QTimer::singleShot(0, controls_, [commands = controls_->commands] {
        guarded("Quit", [&] { commands.quit(); });
    });
}

}  // namespace tonnelix
