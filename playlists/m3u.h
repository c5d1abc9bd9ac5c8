#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Playlists as other players read and write them: M3U and its UTF-8 form M3U8, extended with
// "#EXTINF" lines. Text only: nothing here touches a disk.
namespace tonnelix {

// One entry of a playlist file: a line that is neither blank nor a "#" line.
struct PlaylistEntry {
    std::string written;              // the line as the file has it, in UTF-8
    std::optional<std::string> path;  // the local file it names, slashed; none when it is elsewhere
    bool operator==(const PlaylistEntry&) const = default;
};

// The text of a playlist file's bytes, in UTF-8 without a BOM: UTF-8 with or without its BOM, or
// UTF-16 with its BOM. Bytes that are not valid UTF-8 make the whole file Windows-1252 when
// `legacy` (a ".m3u"); otherwise each such byte becomes U+FFFD.
std::string playlist_text(std::string_view bytes, bool legacy);

// The entries of a playlist file's bytes, in the file's order: absolute paths, paths relative to
// `folder` (the playlist's own, slashed), and URLs, "file://" ones percent-decoded into the local
// path they name. Nothing for bytes that are no text (a NUL or another control character).
std::vector<PlaylistEntry> parse_m3u(std::string_view bytes, bool legacy, std::string_view folder);

// One track as an exported playlist lists it.
struct PlaylistTrack {
    std::string title;
    std::string path;            // absolute, as the library stores it
    std::optional<int> seconds;  // its length in whole seconds, when known
};

// The extended M3U text of `tracks`, in UTF-8 without a BOM: "#EXTM3U", then for each track its
// "#EXTINF:<seconds or -1>,<title>" line and its path in the system's own form (as a "file://"
// URL when a line could not hold it: a line break, or bytes that are not UTF-8).
std::string m3u_text(const std::vector<PlaylistTrack>& tracks);

// The text with "%XX" sequences turned into their bytes; any other "%" stays as it is.
std::string percent_decoded(std::string_view text);

}  // namespace tonnelix
