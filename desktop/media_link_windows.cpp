#include "desktop/media_link.h"

namespace tonnelix {

std::unique_ptr<QObject> link_media_controls(CommandTable&) {
    // No session bus, and the system's media overlay is not done: the media keys are all there
    // is (desktop/media_keys.h).
    return nullptr;
}

}  // namespace tonnelix
