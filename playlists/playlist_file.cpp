#include "playlists/playlist_file.h"

#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

#include "library/audio_formats.h"
#include "library/titles.h"
#include "os/path_forms.h"
#include "os/paths.h"
#include "os/readable_file.h"
#include "playlists/m3u.h"

namespace tonnelix {

namespace {

// Far more than the longest playlist holds (a line per track, and 10,000 tracks take 1 MB): a
// larger file is some other kind of file, and is not read into memory whole.
constexpr std::size_t kLargestPlaylist = 64 * 1024 * 1024;

// The file's bytes, or none when it is larger than any playlist.
std::optional<std::string> read_bytes(const std::string& path) {
    os::ReadableFile file(os::path_of(path));
    std::string bytes;
    char buffer[64 * 1024];
    while (std::size_t n = file.read(buffer, sizeof buffer)) {
        bytes.append(buffer, n);
        if (bytes.size() > kLargestPlaylist) return std::nullopt;
    }
    return bytes;
}

bool ends_with_m3u8(std::string_view path) {
    return ascii_lower(path.substr(path.size() - std::min<std::size_t>(path.size(), 5))) == ".m3u8";
}

}  // namespace

PlaylistImport read_playlist_file(const std::string& path, const std::atomic<bool>& stop) {
    PlaylistImport result;
    const std::optional<std::string> bytes = read_bytes(path);
    if (!bytes) return result;
    const std::string slashed = os::slashed(path);
    const std::string folder = slashed.substr(0, slashed.rfind('/'));
    const std::vector<PlaylistEntry> entries = parse_m3u(*bytes, !ends_with_m3u8(path), folder);
    result.has_entries = !entries.empty();
    for (const PlaylistEntry& entry : entries) {
        if (stop) break;
        // The endings first: a stream or a document in the list costs no look at the disk.
        if (!entry.path || !audio_format_of(*entry.path) ||
            os::not_a_regular_file(os::path_of(*entry.path))) {
            result.missing.push_back(entry.written);
            continue;
        }
        const QString title = title_from_path(QString::fromStdString(*entry.path));
        result.songs.push_back({title.toStdString(), *entry.path});
    }
    return result;
}

QString playlist_name_of_file(const QString& path) {
    const QFileInfo file(path);
    const QString name = file.completeBaseName();
    return name.isEmpty() ? file.fileName() : name;
}

std::optional<QString> write_whole_file(const QString& path, std::string_view bytes,
                                        const std::atomic<bool>& stop) {
    // QSaveFile writes beside the file and renames over it at commit; whatever ends before the
    // commit removes its temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        return file.errorString();
    }
    if (stop) {
        file.cancelWriting();
        return QStringLiteral("annulé");
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

}  // namespace tonnelix
