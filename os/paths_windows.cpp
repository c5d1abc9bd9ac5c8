#include "os/paths.h"

#include <cctype>

namespace tonnelix::os {

std::string text_of(const std::filesystem::path& path) {
    // The system's names are UTF-16; the program and every library it calls speak UTF-8 (the
    // manifest makes it the process's code page too).
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string local_path_of_url_path(std::string url_path) {
    const bool drive = url_path.size() >= 3 && url_path[0] == '/' && url_path[2] == ':' &&
                       std::isalpha(static_cast<unsigned char>(url_path[1]));
    return drive ? url_path.substr(1) : url_path;
}

std::filesystem::path path_of(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace tonnelix::os
