#pragma once

#include <filesystem>
#include <optional>
#include <string>

class QWidget;

// How Windows' taskbar names the program, so that its windows group with its Start-menu shortcut
// and a pinned button starts it again as the shortcut does. Nothing on Linux, where the desktop
// groups windows by the class that the desktop file names.
namespace tonnelix::os {

// Names this process as the program the taskbar groups and pins; before any window is made.
void name_process_for_taskbar();

// Gives the top-level `window` the program's name for the taskbar and the command a button
// pinned from it starts: this program with --user-library, so that the start reaches the user's
// library whatever folder it is made in.
void name_window_for_taskbar(QWidget* window);

// Gives the shortcut file `shortcut` the program's name for the taskbar, so that the running
// program's windows are grouped with it and pinning one pins it; the system's reason when it
// refuses (always on Linux, which has no such shortcuts).
std::optional<std::string> name_shortcut_for_taskbar(const std::filesystem::path& shortcut);

}  // namespace tonnelix::os
