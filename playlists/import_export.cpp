// TonnelixApp's members for playlist files: importing an M3U, exporting one.

#include <QDir>
#include <QStandardPaths>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "app/tonnelix_app.h"
#include "library/song_library.h"
#include "playlists/m3u.h"
#include "playlists/playlist_file.h"
#include "store/library_store.h"
#include "ui/dialogs.h"

namespace tonnelix {

namespace {

const QString kPlaylistFilter = QStringLiteral("Playlists (*.m3u8 *.m3u)");
// The box names this many missing entries, then counts the rest.
constexpr std::size_t kMissingNamed = 10;

QString music_folder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

// The playlist's name as a file's: the characters that some system refuses in a name become "_".
QString file_name_of(const QString& playlist_name) {
    QString name = playlist_name;
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = u'_';
    }
    // Windows drops a name's trailing dots and spaces, and a name of blanks is none.
    while (!name.isEmpty() && (name.back() == u'.' || name.back().isSpace())) name.chop(1);
    return name.trimmed().isEmpty() ? QStringLiteral("playlist") : name;
}

// Runs `work` on a thread of its own while the window goes on answering under a progress box,
// since a playlist's files may be on a slow disk or a network. No value when the user or a close
// stopped the wait: `work` is then asked to stop, and what it still gives is dropped.
template <typename Result>
std::optional<Result> wait_off_the_loop(TonnelixApp& app, const QString& label,
                                        std::function<Result(const std::atomic<bool>&)> work) {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    std::promise<Result> promise;
    std::future<Result> done = promise.get_future();
    std::thread([work = std::move(work), stop, promise = std::move(promise)]() mutable {
        try {
            promise.set_value(work(*stop));
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    }).detach();  // a file on a server gone away can hold it long after the user gave up
    const std::unique_ptr<Progress> progress = app.dialogs.start_progress(app.root, label, 0);
    // One turn of the loop at least, so that a close asked meanwhile is seen before anything is
    // made of the result.
    do {
        if (!progress->keep_going() || app.closing()) {
            *stop = true;
            return std::nullopt;
        }
    } while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready);
    return done.get();
}

QString import_summary(const AddedPlaylist& made, const std::vector<std::string>& missing) {
    const QString name = QString::fromStdString(made.name);
    QString text = made.members == 1
                       ? QStringLiteral("La playlist '%1' a été importée : 1 chanson.").arg(name)
                       : QStringLiteral("La playlist '%1' a été importée : %2 chansons.")
                             .arg(name)
                             .arg(made.members);
    if (missing.empty()) return text;
    QStringList named;
    for (std::size_t i = 0; i < std::min(missing.size(), kMissingNamed); ++i) {
        named << QString::fromStdString(missing[i]);
    }
    text += QStringLiteral("\nIntrouvables : ") + named.join(QStringLiteral(", "));
    const std::size_t rest = missing.size() - std::size_t(named.size());
    if (rest == 1) text += QStringLiteral(" et 1 autre");
    if (rest > 1) text += QStringLiteral(" et %1 autres").arg(rest);
    return text + u'.';
}

}  // namespace

void TonnelixApp::import_playlist() {
    // The progress box runs the event loop: a close asked meanwhile waits for this to end.
    const Busy::Scope running(busy);
    const QString file = dialogs.open_file(root, QStringLiteral("Importer une playlist"),
                                           music_folder(), kPlaylistFilter);
    if (file.isEmpty()) return;
    std::optional<PlaylistImport> read;
    try {
        read = wait_off_the_loop<PlaylistImport>(
            *this, QStringLiteral("Importation de la playlist…"),
            [path = file.toStdString()](const std::atomic<bool>& stop) {
                return read_playlist_file(path, stop);
            });
    } catch (const std::runtime_error& e) {
        dialogs.error(root, QStringLiteral("La playlist n'a pas pu être lue : %1")
                                .arg(QString::fromStdString(e.what())));
        return;
    }
    if (!read) return;  // stopped before anything was made
    if (!read->has_entries) {
        dialogs.error(root, QStringLiteral("Ce fichier ne contient aucune chanson."));
        return;
    }
    const AddedPlaylist made =
        songs.add_playlist_with_songs(playlist_name_of_file(file), read->songs);
    load_library();  // the songs it added
    dialogs.information(root, import_summary(made, read->missing));
    view_playlists();
}

void TonnelixApp::export_playlist(RowId playlist_id, const QString& playlist_name) {
    const Busy::Scope running(busy);
    const std::vector<PlaylistRow> playlists = store.all_playlists();
    if (std::none_of(playlists.begin(), playlists.end(),
                     [&](const PlaylistRow& row) { return row.id == playlist_id; })) {
        // Deleted from another window since this one opened.
        dialogs.error(root, QStringLiteral("Cette playlist n'existe plus."));
        return;
    }
    const QString target = dialogs.save_file(
        root, QStringLiteral("Exporter la playlist"),
        QDir(music_folder()).filePath(file_name_of(playlist_name) + QStringLiteral(".m3u8")),
        kPlaylistFilter);
    if (target.isEmpty()) return;
    std::vector<PlaylistTrack> tracks;
    for (SongRow& track : store.playlist_tracks(playlist_id)) {
        // Lengths are not probed for this: reading every MP3 whole would take minutes.
        tracks.push_back({std::move(track.title), std::move(track.file_path), std::nullopt});
    }
    const std::optional<std::optional<QString>> failure = wait_off_the_loop<std::optional<QString>>(
        *this, QStringLiteral("Exportation de la playlist…"),
        [target, text = m3u_text(tracks)](const std::atomic<bool>& stop) {
            return write_whole_file(target, text, stop);
        });
    if (!failure) return;  // stopped: the file was not written
    if (*failure) {
        dialogs.error(root, QStringLiteral("La playlist n'a pas pu être exportée : ") + **failure);
        return;
    }
    dialogs.information(root,
                        QStringLiteral("La playlist '%1' a été exportée.").arg(playlist_name));
}

}  // namespace tonnelix
