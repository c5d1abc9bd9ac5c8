/*
 * Hands a D-Bus Open call to the controls' run as BusCommand::open, with a callback passing the
 * argument on.
 */
#include "playback/tonnelix_adaptor.h"

namespace tonnelix {

TonnelixAdaptor::TonnelixAdaptor(MediaControls* controls)
    : QDBusAbstractAdaptor(controls), controls_(controls) {}

void TonnelixAdaptor::Open(const QString& argument) {
    controls_->run(BusCommand::open, [commands = controls_->commands, argument] {
        commands.open_argument(argument);
    });
}

}  // namespace tonnelix
