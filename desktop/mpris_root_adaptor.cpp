#include "desktop/mpris_root_adaptor.h"

#include "library/audio_formats.h"

namespace tonnelix {

MprisRootAdaptor::MprisRootAdaptor(MediaControls* controls)
    : QDBusAbstractAdaptor(controls), controls_(controls) {}

QStringList MprisRootAdaptor::supported_mime_types() const {
    return audio_mime_types();
}

void MprisRootAdaptor::Raise() {
    controls_->run({Command::raise});
}

void MprisRootAdaptor::Quit() {
    // As a close request from the window manager.
    controls_->run({Command::quit});
}

}  // namespace tonnelix
