/*
 * Turns a bus call to Open() into an open command run by MediaControls.
 */
#include "desktop/tonnelix_adaptor.h"

namespace tonnelix {

TonnelixAdaptor::TonnelixAdaptor(MediaControls* controls)
    : QDBusAbstractAdaptor(controls), controls_(controls) {}

void TonnelixAdaptor::Open(const QString& argument) {
    controls_->run({Command::open, 0, argument});
}

}  // namespace tonnelix
