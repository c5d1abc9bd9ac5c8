/*
 * Path forms for Windows, where a path may start from a drive, a network share or the current
 * drive's root. The functions that measure roots look only for "/", so text goes through slashed()
 * first, and native_form() turns it back at the end.
 */
#include "os/path_forms.h"

#include <algorithm>
#include <cctype>

#include "os/paths.h"

namespace tonnelix::os {

namespace {

bool has_drive(std::string_view text) {
    // The cast matters: isalpha is undefined for negative values, which the bytes of non-ASCII
    // UTF-8 can be.
    return text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

}  // namespace

bool backslash_is_separator() {
    return true;
}

std::string slashed(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::size_t root_length(std::string_view slashed_text) {
    if (has_drive(slashed_text)) {
        // "C:/a" gives 3, but "C:a" gives 2: it depends on the drive's current folder, so
        // is_absolute asks for 3.
        return slashed_text.size() >= 3 && slashed_text[2] == '/' ? 3 : 2;
    }
    if (slashed_text.starts_with("//")) {
        // A network path's root is its server and its share: "//server/share/".
        std::size_t end = slashed_text.find('/', 2);
        if (end != std::string_view::npos) end = slashed_text.find('/', end + 1);
        // In "//nas/music/a" the slashes found are at 5 and 11, giving 12; with no slash after the
        // share, the whole text is root.
        return end == std::string_view::npos ? slashed_text.size() : end + 1;
    }
    return slashed_text.starts_with('/') ? 1 : 0;
}

bool is_absolute(std::string_view slashed_text) {
    return (has_drive(slashed_text) && root_length(slashed_text) == 3) ||
           slashed_text.starts_with("//");
}

std::optional<std::string> path_of_file_url(std::string_view host, std::string_view url_path) {
    std::string path = slashed(local_path_of_url_path(std::string(url_path)));
    if (host.empty() || host == "localhost") {
        if (!is_absolute(path)) return std::nullopt;
        return path;
    }
    // A file of another machine, reached through the network as Explorer reaches it.
    if (!path.starts_with('/')) path.insert(path.begin(), '/');
    return "//" + std::string(host) + path;
}

std::string native_form(std::string slashed_text) {
    std::replace(slashed_text.begin(), slashed_text.end(), '/', '\\');
    return slashed_text;
}

}  // namespace tonnelix::os
