#include "desktop/window_frames.h"

namespace tonnelix {

std::unique_ptr<QObject> darken_window_frames() {
    return nullptr;  // the window manager's theme draws the frames
}

}  // namespace tonnelix
