#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/errors.h"
#include "store/path_reader.h"
#include "store/title_reader.h"

namespace tonnelix {

using RowId = std::int64_t;

struct PlaylistRow {
    RowId id;
    std::string name;
};

// A song as the lists show it and the player plays it: a library song, or a playlist's track.
struct SongRow {
    std::string title;
    std::string file_path;
};

// What add_playlist_with_songs made: the playlist, under the name it took, and, song by song,
// whether it was added to the library (false: a song had its title already).
struct AddedPlaylist {
    RowId id;
    std::string name;
    std::vector<bool> added;
    std::size_t members = 0;  // the playlist's songs, each counted once
};

// What became of a song given to LibraryStore::add_songs.
enum class SongFate { added, found_again, already_there };

// True when nothing is at a stored file path any more (the file was moved or deleted).
using FileMissing = std::function<bool(std::string_view file_path)>;

// The library database: its main connection, its schema and every statement the program runs.
// Each change is committed before its function returns; a first-row read that finds nothing gives
// std::nullopt. A change refused because the file is no longer the one at the path throws
// LibraryMoved, and is made in neither file. A file that can be read but not written is opened
// read-only: every change then throws DatabaseError with the system's reason, until the file is
// writable again and the next change is made.
class LibraryStore {
  public:
    // Opens (or creates) the database at `path` and creates the missing tables in one commit, or
    // opens it read-only when it can be read but not written; throws DatabaseError when the file
    // is not a usable database, and leaves such a file as it was.
    explicit LibraryStore(const std::string& path);
    ~LibraryStore();
    LibraryStore(const LibraryStore&) = delete;
    LibraryStore& operator=(const LibraryStore&) = delete;

    // Sets who hears of the failures that its calls throw (none: nullptr): each DatabaseError and
    // LibraryMoved is marked with it, for the handler's edge to tell.
    void set_observer(LibraryObserver* observer);

    // Closes the connection for good; every later call throws DatabaseError.
    void close();
    // True while a file is open: not after close(), nor while the last reopen() failed.
    bool is_open() const;
    // True while the file open can only be read.
    bool read_only() const;
    // The reason the last reopen() could not open what is at the path; none once one succeeded.
    // Meanwhile every call throws DatabaseError with this reason.
    const std::optional<std::string>& open_failure() const { return open_failure_; }
    // The path it was opened by.
    const std::string& path() const;
    // True while the file at the path is still the one it has open (by device and inode).
    bool still_at_path() const;
    // Closes the file it has open, then opens what is at the path now (a new library when nothing
    // is); throws DatabaseError when that is no usable database, and holds no file then (see
    // open_failure), until a later reopen() succeeds.
    void reopen();

    // The catalogue's user-facing entries, one function each, under the entry's name; each
    // one's SQL and contract stand together in store/catalogue.h.
    // A title that another program stored as something else than UTF-8 text (NULL, a BLOB,
    // invalid bytes) is passed over by every read: it could be neither shown nor found again.
    // A reader of the same rows with its own connection to the file open now, which it reads
    // beside this one: a worker can read the library while this connection writes.
    std::unique_ptr<TitleReader> title_reader();
    // A reader of the songs' paths with its own connection to the file open now, for a worker.
    std::unique_ptr<PathReader> path_reader();
    std::optional<std::string> path_of_title(std::string_view title);
    void add_song(std::string_view title, std::string_view file_path);
    // Adds every (title, path) of `songs` in one transaction, each title at most once; gives,
    // song by song, whether it was added (false: its title was there already).
    std::vector<bool> add_songs_if_new(const std::vector<SongRow>& songs);
    // Adds every (title, path) of `songs` in one transaction, each title at most once; a title
    // already in the library whose stored file `missing` (when given) says is gone takes the new
    // path instead, keeping its id and so its playlists. Gives each song's fate, in order.
    std::vector<SongFate> add_songs(const std::vector<SongRow>& songs,
                                    const FileMissing& missing = {});
    // In one change: the song with `song`'s title takes its path when `missing` says the song's
    // own file is gone, keeping its id (found again); false when no song has the title, or its
    // file is in place.
    bool find_again(const SongRow& song, const FileMissing& missing);
    // True when a song was removed; false when none had the title.
    bool remove_song(std::string_view title);
    std::optional<RowId> song_id_of_title(std::string_view title);
    std::optional<RowId> song_id_of_path(std::string_view file_path);
    bool song_exists(RowId song_id);
    std::vector<PlaylistRow> all_playlists();
    std::vector<std::string> all_playlist_names();
    std::optional<RowId> playlist_id_of_name(std::string_view name);
    void add_playlist(std::string_view name);
    bool rename_playlist(std::string_view new_name, RowId playlist_id);
    // Runs delete_playlist_row and delete_playlist_members in one transaction.
    void delete_playlist(RowId playlist_id);
    // In one transaction: adds a playlist named `name`, or the first of "name (2)", "name (3)"…
    // that no playlist has; adds each song of `songs` whose title no song has; and makes every
    // song of that title a member, each once. A failure leaves no playlist and no new song.
    AddedPlaylist add_playlist_with_songs(std::string_view name, const std::vector<SongRow>& songs);
    std::vector<SongRow> playlist_tracks(RowId playlist_id);
    void add_song_to_playlist(RowId playlist_id, RowId song_id);
    void remove_song_from_playlist(RowId playlist_id, RowId song_id);

    // Housekeeping entries.
    // True when all_titles reads through the title index, so its rows come in byte-wise title
    // order; false when they come in row order.
    bool titles_come_in_title_order();
    // True when another connection has committed to the file since the last call; each call
    // consumes what it reports, so the next one tells only of commits made after it.
    bool take_foreign_commits();

    // The connection and its prepared statements, out of sight: only store/ names the engine.
    struct Engine;

  private:
    // Runs a call's body, marking the failures it throws with the observer and with `access`.
    template <typename Body>
    decltype(auto) observed(LibraryAccess access, Body&& body);
    // The engine open now; throws DatabaseError when there is none.
    Engine& engine();
    // The engine, ready for a change: the file still at its path and writable, opened for
    // writing again if it was opened read-only; throws LibraryMoved or DatabaseError otherwise.
    Engine& writable_engine();

    std::string path_;
    std::unique_ptr<Engine> engine_;  // none after close(), or while open_failure_ holds
    std::optional<std::string> open_failure_;
    LibraryObserver* observer_ = nullptr;
};

}  // namespace tonnelix
