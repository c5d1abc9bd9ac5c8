#include "os/paths.h"

namespace tonnelix::os {

std::string text_of(const std::filesystem::path& path) {
    return path.native();  // the name's own bytes, whatever they are
}

std::filesystem::path path_of(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

}  // namespace tonnelix::os
