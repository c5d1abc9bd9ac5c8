#pragma once

#include <cstdint>

namespace tonnelix::os {

// Asks for a dark title bar and frame on the top-level window `native` (the toolkit's window
// id), to match the program's dark look. Linux leaves the frame to the window manager's theme.
void darken_frame(std::uintptr_t native);

// Lets the program this one hands over to bring its window to the front: Windows keeps the
// foreground for the program the user started last. Nothing to do on Linux.
void let_others_come_to_front();

}  // namespace tonnelix::os
