#include "os/paths.h"

namespace tonnelix::os {

std::string text_of(const std::filesystem::path& path) {
    // The system's names are UTF-16; the program and every library it calls speak UTF-8 (the
    // manifest makes it the process's code page too).
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path path_of(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace tonnelix::os
