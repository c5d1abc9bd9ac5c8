#include "playback/tonnelix_adaptor.h"

#include <QTimer>

#include "ui/guard.h"

namespace tonnelix {

TonnelixAdaptor::TonnelixAdaptor(MediaControls* controls)
    : QDBusAbstractAdaptor(controls), controls_(controls) {}

void TonnelixAdaptor::Open(const QString& argument) {
    // From the event loop once the caller has its reply: a box never opens inside the bus call.
    QTimer::singleShot(0, controls_, [commands = controls_->commands, argument] {
        guarded("Open", [&] { commands.open_argument(argument); });
    });
}

}  // namespace tonnelix
