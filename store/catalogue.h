#pragma once

// The statement catalogue: every statement the program runs, each prepared once when the library
// opens, every value a bound parameter. An entry is its name (that of the LibraryStore function
// that runs it), its SQL, and what that function promises its caller.
//
// A change commits before its function returns. A first-row read that finds nothing gives no
// value (std::nullopt). UniqueViolation is thrown only where an entry says so.

// clang-format off
#define TONNELIX_USER_STATEMENTS(X)                                                                \
    /* Songs */                                                                                    \
    X(all_titles,         "SELECT title FROM songs",                                               \
      "Every title, in the engine's order.")                                                       \
    X(path_of_title,      "SELECT file_path FROM songs WHERE title = ?1",                          \
      "The path stored for a title.")                                                              \
    X(add_song,           "INSERT INTO songs (title, file_path) VALUES (?1, ?2)",                  \
      "Adds a song; UniqueViolation when the title exists.")                                       \
    X(add_song_if_new,    "INSERT OR IGNORE INTO songs (title, file_path) VALUES (?1, ?2)",        \
      "add_songs(): many songs in one change; a title that exists is passed over.")                \
    X(set_song_path,      "UPDATE songs SET file_path = ?1 WHERE id = ?2",                         \
      "add_songs(), find_again(): a song whose file is missing takes a new path, its id kept.")    \
    X(remove_song,        "DELETE FROM songs WHERE title = ?1",                                    \
      "Removes the songs with this title (none is no failure); their memberships stay.")           \
    X(song_id_of_title,   "SELECT id FROM songs WHERE title = ?1",                                 \
      "The id of a title.")                                                                        \
    X(song_id_of_path,    "SELECT id FROM songs WHERE file_path = ?1",                             \
      "The id of the first song stored with this path.")                                           \
    X(song_exists,        "SELECT 1 FROM songs WHERE id = ?1",                                     \
      "True while a song has this id.")                                                            \
    /* Playlists */                                                                                \
    X(all_playlists,      "SELECT id, name FROM playlists",                                        \
      "Every playlist as (id, name).")                                                             \
    X(all_playlist_names, "SELECT name FROM playlists",                                            \
      "Every playlist name.")                                                                      \
    X(playlist_id_of_name, "SELECT id FROM playlists WHERE name = ?1",                             \
      "The id of a playlist name.")                                                                \
    X(add_playlist,       "INSERT INTO playlists (name) VALUES (?1)",                              \
      "Adds a playlist; UniqueViolation when the name exists.")                                    \
    X(rename_playlist,    "UPDATE playlists SET name = ?1 WHERE id = ?2",                          \
      "Renames a playlist; false when no playlist has that id; UniqueViolation when another "      \
      "has the name.")                                                                             \
    X(delete_playlist_row, "DELETE FROM playlists WHERE id = ?1",                                  \
      "With delete_playlist_members, in one transaction: delete_playlist(id).")                    \
    X(delete_playlist_members, "DELETE FROM playlist_songs WHERE playlist_id = ?1",                \
      "The second half of delete_playlist(id).")                                                   \
    /* Playlist membership */                                                                      \
    X(playlist_tracks,    "SELECT songs.title, songs.file_path FROM songs "                        \
                          "INNER JOIN playlist_songs ON songs.id = playlist_songs.song_id "        \
                          "WHERE playlist_songs.playlist_id = ?1",                                 \
      "The (title, path) of every library song in a playlist.")                                    \
    X(add_song_to_playlist, "INSERT OR IGNORE INTO playlist_songs (playlist_id, song_id) "         \
                            "VALUES (?1, ?2)",                                                     \
      "Adds a membership; an existing pair is silently kept as it is.")                            \
    X(remove_song_from_playlist,                                                                   \
      "DELETE FROM playlist_songs WHERE playlist_id = ?1 AND song_id = ?2",                        \
      "Removes a membership (none is no failure).")                                                \
    /* add_playlist_with_songs(): playlist_id_of_name, add_playlist, song_id_of_title, add_song */ \
    /* and add_song_to_playlist, run together in one transaction for an imported playlist. */

// Housekeeping: the program asks these of the engine, never on a user's behalf.
#define TONNELIX_HOUSEKEEPING_STATEMENTS(X)                                                        \
    X(data_version,       "PRAGMA data_version",                                                   \
      "take_foreign_commits(): true when another connection has committed since the last call.") \
    X(plan_of_all_titles, "EXPLAIN QUERY PLAN SELECT title FROM songs",                            \
      "titles_come_in_title_order(): true when all_titles reads through the title index.")
// clang-format on

namespace tonnelix::catalogue {

// The usability check at open: the columns of a table. It runs before the tables are created,
// so it is prepared apart from the others and freed once the library is open.
inline constexpr const char* kColumnsOfTable = "SELECT name FROM pragma_table_info(?1)";

}  // namespace tonnelix::catalogue
