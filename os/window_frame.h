#pragma once

#include <cstdint>

namespace tonnelix::os {

// What a window's frame asks of the system, on Windows only: on Linux the window manager's theme
// draws the frame. The program darkens its windows'
// frames through desktop/window_frames.h.

// Asks for a dark title bar and frame on the top-level window `native` (the toolkit's window
// id), to match the program's dark look.
void darken_frame(std::uintptr_t native);

}  // namespace tonnelix::os
