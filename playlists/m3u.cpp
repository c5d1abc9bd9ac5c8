#include "playlists/m3u.h"

#include <QString>
#include <QStringDecoder>
#include <algorithm>

#include "os/path_forms.h"
#include "store/utf8.h"

namespace tonnelix {

namespace {

// Windows-1252's bytes 0x80 to 0x9F; the five it leaves undefined stay the C1 controls they are
// in Latin-1, as Windows itself reads them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString windows_1252(std::string_view bytes) {
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.append(byte >= 0x80 && byte < 0xA0 ? QChar(kWindows1252High[byte - 0x80])
                                                : QChar(char16_t(byte)));
    }
    return text;
}

QString decoded(std::string_view bytes, QStringConverter::Encoding encoding, bool* failed) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (failed) *failed = decoder.hasError();
    return text;
}

// A character no text file holds: such a file is some other kind of file under that name.
bool is_binary(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != '\v' &&
               u != 0x1A;  // the end-of-file mark old DOS editors leave
    });
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == 0x1A;
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    return line;
}

// The scheme of a URL in lower case ("file", "http"), or nothing. One letter before a colon is a
// drive on Windows, never a scheme.
std::string scheme_of(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon < 2) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = line[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(i > 0 && (digit || c == '+' || c == '-' || c == '.'))) return {};
        scheme.push_back(letter ? char(c | 0x20) : c);
    }
    return scheme;
}

// The path with "." and empty names dropped and each ".." taking the name before it away; a ".."
// at the root stays at the root.
std::string normalized(std::string_view slashed_path) {
    const std::size_t root = os::root_length(slashed_path);
    std::vector<std::string_view> names;
    std::string_view rest = slashed_path.substr(root);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('/'), rest.size());
        const std::string_view name = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!names.empty() && names.back() != "..") {
                names.pop_back();
                continue;
            }
            if (root > 0) continue;
        }
        names.push_back(name);
    }
    std::string out(slashed_path.substr(0, root));
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out.push_back('/');
        out.append(names[i]);
    }
    return out;
}

// The local path a line that is no URL names, from the playlist's folder.
std::string resolved(std::string_view folder, std::string_view line) {
    const std::string path = os::slashed(std::string(line));
    if (os::is_absolute(path)) return normalized(path);
    const std::size_t root = os::root_length(path);
    if (root == 0) return normalized(std::string(folder) + "/" + path);
    if (path.front() == '/') {
        // "\Music\a.mp3" on Windows: from the root of the playlist's own drive.
        std::string drive(folder.substr(0, os::root_length(folder)));
        while (!drive.empty() && drive.back() == '/') drive.pop_back();
        return normalized(drive + path);
    }
    // A drive without its root ("D:a.mp3"), from that drive's root.
    return normalized(path.substr(0, root) + "/" + path.substr(root));
}

// The local path a "file:" URL names (`rest` follows the colon), or none.
std::optional<std::string> path_of_file_url(std::string_view rest) {
    std::string_view host;
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = std::min(rest.find('/'), rest.size());
        host = rest.substr(0, slash);
        rest.remove_prefix(slash);
    }
    std::optional<std::string> path =
        os::path_of_file_url(percent_decoded(host), percent_decoded(rest));
    if (!path) return std::nullopt;
    return normalized(*path);
}

PlaylistEntry entry_of(std::string_view line, std::string_view folder) {
    PlaylistEntry entry{std::string(line), std::nullopt};
    const std::string scheme = scheme_of(line);
    if (scheme == "file") {
        entry.path = path_of_file_url(line.substr(5));
    } else if (scheme.empty() || line.substr(scheme.size() + 1).substr(0, 2) != "//") {
        entry.path = resolved(folder, line);  // a name with a colon in it, as "Live: Paris.mp3"
    }
    // Any other URL ("http://…") is a stream, not a file.
    return entry;
}

bool unreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/' || c == ':';
}

// The "file://" URL of a slashed absolute path, every byte but the plainest percent-encoded.
std::string file_url(std::string_view slashed_path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = slashed_path.starts_with("//")  ? "file:"
                      : slashed_path.starts_with('/') ? "file://"
                                                      : "file:///";
    for (const char c : slashed_path) {
        const auto byte = static_cast<unsigned char>(c);
        if (unreserved(byte)) {
            url.push_back(c);
        } else {
            url.push_back('%');
            url.push_back(kHex[byte >> 4]);
            url.push_back(kHex[byte & 0xF]);
        }
    }
    return url;
}

}  // namespace

std::string percent_decoded(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            out.push_back(char(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string playlist_text(std::string_view bytes, bool legacy) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return decoded(bytes.substr(3), QStringConverter::Utf8, nullptr).toStdString();
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return decoded(bytes.substr(2), QStringConverter::Utf16LE, nullptr).toStdString();
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return decoded(bytes.substr(2), QStringConverter::Utf16BE, nullptr).toStdString();
    }
    if (is_utf8(bytes)) return std::string(bytes);
    if (legacy) return windows_1252(bytes).toStdString();
    return decoded(bytes, QStringConverter::Utf8, nullptr).toStdString();
}

std::vector<PlaylistEntry> parse_m3u(std::string_view bytes, bool legacy, std::string_view folder) {
    const std::string text = playlist_text(bytes, legacy);
    if (is_binary(QString::fromStdString(text))) return {};
    std::vector<PlaylistEntry> entries;
    std::string_view rest = text;
    while (!rest.empty()) {
        // CRLF, LF, and the lone CR of old Macs.
        const std::size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
        const std::string_view line = trimmed(rest.substr(0, end));
        rest.remove_prefix(end);
        if (rest.starts_with("\r\n")) {
            rest.remove_prefix(2);
        } else if (!rest.empty()) {
            rest.remove_prefix(1);
        }
        if (line.empty() || line.front() == '#') continue;  // "#EXTM3U", "#EXTINF:…", comments
        entries.push_back(entry_of(line, folder));
    }
    return entries;
}

std::string m3u_text(const std::vector<PlaylistTrack>& tracks) {
    std::string text = "#EXTM3U\n";
    for (const PlaylistTrack& track : tracks) {
        std::string title = track.title;
        std::replace_if(
            title.begin(), title.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        text += "#EXTINF:" + std::to_string(track.seconds.value_or(-1)) + "," + title + "\n";
        const std::string path = os::slashed(track.path);
        const bool fits_a_line = is_utf8(path) && path.find_first_of("\r\n") == std::string::npos;
        text += (fits_a_line ? os::native_form(path) : file_url(path)) + "\n";
    }
    return text;
}

}  // namespace tonnelix
