/*
 * Forwards the bus's Raise and Quit to MediaControls::run, each tagged with its BusCommand, so no
 * window call is made here directly.
 */
#include "playback/mpris_root_adaptor.h"

#include "library/audio_formats.h"
#include "ui/guard.h"

namespace tonnelix {

MprisRootAdaptor::MprisRootAdaptor(MediaControls* controls)
    : QDBusAbstractAdaptor(controls), controls_(controls) {}

QStringList MprisRootAdaptor::supported_mime_types() const {
    return audio_mime_types();
}

void MprisRootAdaptor::Raise() {
    // The lambda copies the commands, so it needs neither this adaptor nor the controls alive when
    // called.
    controls_->run(BusCommand::raise, [commands = controls_->commands] { commands.raise(); });
}

void MprisRootAdaptor::Quit() {
    // As a close request from the window manager.
    controls_->run(BusCommand::quit, [commands = controls_->commands] { commands.quit(); });
}

}  // namespace tonnelix
