#include "desktop/media_keys.h"

namespace tonnelix {

std::unique_ptr<QObject> take_media_keys(CommandTable&) {
    return nullptr;  // the desktop takes them, and calls MPRIS's PlayPause and Stop
}

}  // namespace tonnelix
