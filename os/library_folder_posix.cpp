#include <cstdlib>
#include <stdexcept>

#include "os/library_folder.h"

namespace tonnelix::os {

std::filesystem::path user_library_folder() {
    // As the desktop's launcher has it: a relative XDG_DATA_HOME is ignored, as the XDG rules say.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && std::filesystem::path(data).is_absolute()) {
        return std::filesystem::path(data) / "tonnelix";
    }
    const char* home = std::getenv("HOME");
    if (!home || !std::filesystem::path(home).is_absolute()) {
        throw std::runtime_error("ni XDG_DATA_HOME ni HOME ne nomment un dossier");
    }
    return std::filesystem::path(home) / ".local" / "share" / "tonnelix";
}

}  // namespace tonnelix::os
