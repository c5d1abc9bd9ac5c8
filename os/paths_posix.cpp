#include "os/paths.h"

namespace tonnelix::os {

std::string text_of(const std::filesystem::path& path) {
    return path.native();  // the name's own bytes, whatever they are
}

std::string local_path_of_url_path(std::string url_path) {
    return url_path;
}

std::filesystem::path path_of(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

}  // namespace tonnelix::os
