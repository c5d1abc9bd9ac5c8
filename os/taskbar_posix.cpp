/*
 * Does nothing for the process or its windows, and refuses every shortcut with a fixed text.
 */
#include "os/taskbar.h"

namespace tonnelix::os {

void name_process_for_taskbar() {}

void name_window_for_taskbar(QWidget*) {}

std::optional<std::string> name_shortcut_for_taskbar(const std::filesystem::path&) {
    return "ce système n'a pas de raccourcis Windows";
}

}  // namespace tonnelix::os
