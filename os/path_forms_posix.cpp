/*
 * Path forms where only "/" separates names: text passes through unchanged, and a leading slash
 * alone makes a path absolute.
 */
#include "os/path_forms.h"

namespace tonnelix::os {

bool backslash_is_separator() {
    return false;
}

std::string slashed(std::string text) {
    return text;  // a backslash is part of a name here
}

std::size_t root_length(std::string_view slashed_text) {
    return slashed_text.starts_with('/') ? 1 : 0;
}

bool is_absolute(std::string_view slashed_text) {
    return root_length(slashed_text) > 0;
}

std::optional<std::string> path_of_file_url(std::string_view host, std::string_view url_path) {
    if (!host.empty() && host != "localhost") return std::nullopt;  // another machine's file
    // "/a/b" is returned as it stands; an empty path or "a/b" starts from no root and gives no
    // value.
    if (!url_path.starts_with('/')) return std::nullopt;
    return std::string(url_path);
}

std::string native_form(std::string slashed_text) {
    return slashed_text;
}

}  // namespace tonnelix::os
