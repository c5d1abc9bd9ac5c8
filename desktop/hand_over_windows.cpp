#include "desktop/hand_over.h"

namespace tonnelix {

bool hand_to_running_tonnelix(const QString&) {
    // No session bus: the claim on the library carries a second start's file instead
    // (desktop/single_instance.h).
    return false;
}

}  // namespace tonnelix
