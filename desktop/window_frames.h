#pragma once

#include <QObject>
#include <memory>

namespace tonnelix {

// Gives every top-level window of the program a dark frame, to match its dark look, for as long
// as the object lives: those shown already and each one as it is shown (the main window, the
// playlists' windows, the boxes). One file per platform: on Windows the system draws the frame
// dark when asked (os/window_frame.h); none on Linux, where the window manager's theme draws it.
std::unique_ptr<QObject> darken_window_frames();

}  // namespace tonnelix
