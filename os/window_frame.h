#pragma once

#include <cstdint>

namespace tonnelix::os {

// What a window's frame asks of the system, on Windows only: on Linux the window manager's theme
// draws the frame, and the desktop's bus raises the window. The program darkens its windows'
// frames through desktop/window_frames.h.

// Asks for a dark title bar and frame on the top-level window `native` (the toolkit's window
// id), to match the program's dark look.
void darken_frame(std::uintptr_t native);

// Lets the program this one hands over to bring its window to the front: Windows keeps the
// foreground for the program the user started last.
void let_others_come_to_front();

}  // namespace tonnelix::os
