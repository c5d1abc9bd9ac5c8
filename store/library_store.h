#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/errors.h"
#include "store/sqlite_owner.h"

namespace tonnelix {

using RowId = std::int64_t;

struct PlaylistRow {
    RowId id;
    std::string name;
};

struct TrackRow {
    std::string title;
    std::string file_path;
};

// The library database: its one connection, its schema and every statement the program runs.
// Each change is committed before its function returns; a first-row read that finds nothing gives
// std::nullopt.
class LibraryStore {
  public:
    // Opens (or creates) the database at `path` and creates the missing tables in one commit;
    // throws DatabaseError when the file is not a usable database, and leaves such a file as it
    // was.
    explicit LibraryStore(const std::string& path);
    ~LibraryStore();
    LibraryStore(const LibraryStore&) = delete;
    LibraryStore& operator=(const LibraryStore&) = delete;

    // Closes the connection; every later call throws DatabaseError.
    void close();
    bool is_open() const { return conn_.is_open(); }

    // 1. Every title, in the engine's order.
    std::vector<std::string> all_titles();
    // 2. The path stored for a title.
    std::optional<std::string> path_of_title(std::string_view title);
    // 3. Adds a song; throws UniqueViolation when the title exists.
    void add_song(std::string_view title, std::string_view file_path);
    // 4. Removes the songs with this title (none is no failure); memberships stay.
    void remove_song(std::string_view title);
    // 5. The id of a title.
    std::optional<RowId> song_id_of_title(std::string_view title);
    // 6. The id of the first song stored with this path.
    std::optional<RowId> song_id_of_path(std::string_view file_path);
    // 6b. True while a song has this id.
    bool song_exists(RowId song_id);
    // 7. Every playlist as (id, name).
    std::vector<PlaylistRow> all_playlists();
    // 8. Every playlist name.
    std::vector<std::string> all_playlist_names();
    // 9. The id of a playlist name.
    std::optional<RowId> playlist_id_of_name(std::string_view name);
    // 10. Adds a playlist; throws UniqueViolation when the name exists.
    void add_playlist(std::string_view name);
    // 11. Renames a playlist; false when no playlist has that id (nothing changes). Throws
    // UniqueViolation when another playlist has the name.
    bool rename_playlist(std::string_view new_name, RowId playlist_id);
    // 12. Deletes a playlist and its memberships in one transaction.
    void delete_playlist(RowId playlist_id);
    // 13. The (title, path) of every library song in a playlist.
    std::vector<TrackRow> playlist_tracks(RowId playlist_id);
    // 14. Adds a membership; an existing pair is silently kept as it is.
    void add_song_to_playlist(RowId playlist_id, RowId song_id);
    // 15. Removes a membership (none is no failure).
    void remove_song_from_playlist(RowId playlist_id, RowId song_id);

    // True when statement 1 reads through the title index, so its rows come in byte-wise title
    // order; false when they come in row order.
    bool titles_come_in_title_order();

    // True when another connection has committed to the file since the last call.
    bool changed_elsewhere();

  private:
    Connection conn_;
    struct Statements;
    std::unique_ptr<Statements> stmts_;
    std::int64_t data_version_ = -1;
};

}  // namespace tonnelix
