#pragma once

#include <QString>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/library_store.h"

// Playlist files on the disk: what one brings into the library, and writing one whole. Both may
// wait on the disk, so they run off the event loop.
namespace tonnelix {

// What a playlist file brings: the songs it names, and the entries it names that are not there.
struct PlaylistImport {
    std::vector<SongRow> songs;        // (title from the file name, path) of each file found
    std::vector<std::string> missing;  // the entries as written: not there, not audio, or remote
    bool has_entries = false;          // false for a file that is no playlist at all
};

// Reads the playlist file at `path` (UTF-8): each entry that names an existing regular file of
// one of the audio formats gives a song, titled as an import titles it; the other entries are
// missing. A ".m3u8" is UTF-8, a ".m3u" may be Windows-1252. Stops early, with what it has, once
// `stop` is raised. Throws std::runtime_error with the system's reason when the file cannot be
// read.
PlaylistImport read_playlist_file(const std::string& path, const std::atomic<bool>& stop);

// The name a playlist imported from `path` takes: the file's name without its ending (the whole
// name when that leaves nothing).
QString playlist_name_of_file(const QString& path);

// Writes `bytes` to `path` whole or not at all: into a temporary file beside it, renamed over it
// once complete, so a failure leaves what was at the path as it was and no file of its own.
// `stop`, raised before the rename, abandons the write. Gives the system's reason on failure.
std::optional<QString> write_whole_file(const QString& path, std::string_view bytes,
                                        const std::atomic<bool>& stop);

}  // namespace tonnelix
