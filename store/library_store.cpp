#include "store/library_store.h"

#include <algorithm>

namespace tonnelix {

namespace {

const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS songs ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT UNIQUE, file_path TEXT)",
    "CREATE TABLE IF NOT EXISTS playlists ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE)",
    "CREATE TABLE IF NOT EXISTS playlist_songs ("
    "playlist_id INTEGER, song_id INTEGER, "
    "FOREIGN KEY (playlist_id) REFERENCES playlists(id), "
    "FOREIGN KEY (song_id) REFERENCES songs(id), "
    "UNIQUE (playlist_id, song_id))",
};

}  // namespace

// The whole catalogue, one prepared statement each.
struct LibraryStore::Statements {
    explicit Statements(Connection& c)
        : all_titles(c, "SELECT title FROM songs"),
          path_of_title(c, "SELECT file_path FROM songs WHERE title = ?1"),
          add_song(c, "INSERT INTO songs (title, file_path) VALUES (?1, ?2)"),
          remove_song(c, "DELETE FROM songs WHERE title = ?1"),
          song_id_of_title(c, "SELECT id FROM songs WHERE title = ?1"),
          song_id_of_path(c, "SELECT id FROM songs WHERE file_path = ?1"),
          song_exists(c, "SELECT 1 FROM songs WHERE id = ?1"),
          all_playlists(c, "SELECT id, name FROM playlists"),
          all_playlist_names(c, "SELECT name FROM playlists"),
          playlist_id_of_name(c, "SELECT id FROM playlists WHERE name = ?1"),
          add_playlist(c, "INSERT INTO playlists (name) VALUES (?1)"),
          rename_playlist(c, "UPDATE playlists SET name = ?1 WHERE id = ?2"),
          delete_playlist_row(c, "DELETE FROM playlists WHERE id = ?1"),
          delete_playlist_members(c, "DELETE FROM playlist_songs WHERE playlist_id = ?1"),
          playlist_tracks(c,
                          "SELECT songs.title, songs.file_path FROM songs "
                          "INNER JOIN playlist_songs ON songs.id = playlist_songs.song_id "
                          "WHERE playlist_songs.playlist_id = ?1"),
          add_song_to_playlist(
              c, "INSERT OR IGNORE INTO playlist_songs (playlist_id, song_id) VALUES (?1, ?2)"),
          remove_song_from_playlist(
              c, "DELETE FROM playlist_songs WHERE playlist_id = ?1 AND song_id = ?2"),
          data_version(c, "PRAGMA data_version"),
          plan_of_all_titles(c, "EXPLAIN QUERY PLAN SELECT title FROM songs") {}

    Statement all_titles, path_of_title, add_song, remove_song, song_id_of_title, song_id_of_path,
        song_exists, all_playlists, all_playlist_names, playlist_id_of_name, add_playlist,
        rename_playlist, delete_playlist_row, delete_playlist_members, playlist_tracks,
        add_song_to_playlist, remove_song_from_playlist, data_version, plan_of_all_titles;

    void finalize_all() {
        for (Statement* s :
             {&all_titles, &path_of_title, &add_song, &remove_song, &song_id_of_title,
              &song_id_of_path, &song_exists, &all_playlists, &all_playlist_names,
              &playlist_id_of_name, &add_playlist, &rename_playlist, &delete_playlist_row,
              &delete_playlist_members, &playlist_tracks, &add_song_to_playlist,
              &remove_song_from_playlist, &data_version, &plan_of_all_titles}) {
            s->finalize();
        }
    }
};

namespace {

std::vector<std::string> read_texts(Statement& stmt) {
    StatementRun run(stmt);
    std::vector<std::string> out;
    while (run->step()) out.push_back(run->column_text(0));
    return out;
}

template <typename Key>
std::optional<RowId> first_id(Statement& stmt, Key key) {
    StatementRun run(stmt);
    run->bind(1, key);
    if (!run->step()) return std::nullopt;
    return run->column_int(0);
}

}  // namespace

namespace {

// The columns the catalogue reads and writes, table by table; others may be there too.
struct NeededColumns {
    const char* table;
    std::vector<std::string> columns;
};
const NeededColumns kNeeded[] = {
    {"songs", {"id", "title", "file_path"}},
    {"playlists", {"id", "name"}},
    {"playlist_songs", {"playlist_id", "song_id"}},
};

// Refuses, before anything is written, a file the catalogue cannot work with: not a database (the
// first read fails), read-only, or an existing table without a column the statements use.
void check_usable(Connection& conn) {
    Statement columns(conn, "SELECT name FROM pragma_table_info(?1)");
    for (const NeededColumns& needed : kNeeded) {
        StatementRun run(columns);
        run->bind(1, std::string_view(needed.table));
        std::vector<std::string> present;
        while (run->step()) present.push_back(run->column_text(0));
        if (present.empty()) continue;  // created below
        for (const std::string& column : needed.columns) {
            if (std::find(present.begin(), present.end(), column) == present.end()) {
                throw DatabaseError(std::string("la table ") + needed.table +
                                    " n'a pas de colonne " + column);
            }
        }
    }
    if (sqlite3_db_readonly(conn.handle(), "main") == 1) {
        throw DatabaseError("le fichier est en lecture seule");
    }
}

}  // namespace

LibraryStore::LibraryStore(const std::string& path) : conn_(path) {
    check_usable(conn_);
    // WAL keeps each per-change commit durable (synchronous=FULL) at a quarter of the cost of
    // the rollback journal.
    conn_.execute("PRAGMA journal_mode=WAL");
    conn_.execute("PRAGMA synchronous=FULL");
    {
        Transaction tx(conn_);
        for (const char* sql : kSchema) conn_.execute(sql);
        tx.commit();
    }
    stmts_ = std::make_unique<Statements>(conn_);
    changed_elsewhere();
}

LibraryStore::~LibraryStore() {
    close();
}

void LibraryStore::close() {
    if (stmts_) stmts_->finalize_all();
    conn_.close();
}

std::vector<std::string> LibraryStore::all_titles() {
    return read_texts(stmts_->all_titles);
}

std::optional<std::string> LibraryStore::path_of_title(std::string_view title) {
    StatementRun run(stmts_->path_of_title);
    run->bind(1, title);
    if (!run->step()) return std::nullopt;
    return run->column_text(0);
}

void LibraryStore::add_song(std::string_view title, std::string_view file_path) {
    StatementRun run(stmts_->add_song);
    run->bind(1, title);
    run->bind(2, file_path);
    run->run();
}

void LibraryStore::remove_song(std::string_view title) {
    StatementRun run(stmts_->remove_song);
    run->bind(1, title);
    run->run();
}

std::optional<RowId> LibraryStore::song_id_of_title(std::string_view title) {
    return first_id(stmts_->song_id_of_title, title);
}

std::optional<RowId> LibraryStore::song_id_of_path(std::string_view file_path) {
    return first_id(stmts_->song_id_of_path, file_path);
}

bool LibraryStore::song_exists(RowId song_id) {
    return first_id(stmts_->song_exists, song_id).has_value();
}

std::vector<PlaylistRow> LibraryStore::all_playlists() {
    StatementRun run(stmts_->all_playlists);
    std::vector<PlaylistRow> out;
    while (run->step()) out.push_back({run->column_int(0), run->column_text(1)});
    return out;
}

std::vector<std::string> LibraryStore::all_playlist_names() {
    return read_texts(stmts_->all_playlist_names);
}

std::optional<RowId> LibraryStore::playlist_id_of_name(std::string_view name) {
    return first_id(stmts_->playlist_id_of_name, name);
}

void LibraryStore::add_playlist(std::string_view name) {
    StatementRun run(stmts_->add_playlist);
    run->bind(1, name);
    run->run();
}

bool LibraryStore::rename_playlist(std::string_view new_name, RowId playlist_id) {
    StatementRun run(stmts_->rename_playlist);
    run->bind(1, new_name);
    run->bind(2, playlist_id);
    run->run();
    // Rows matched, so a rename to the name it already has counts as done.
    return sqlite3_changes(conn_.handle()) > 0;
}

void LibraryStore::delete_playlist(RowId playlist_id) {
    Transaction tx(conn_);
    {
        StatementRun run(stmts_->delete_playlist_row);
        run->bind(1, playlist_id);
        run->run();
    }
    {
        StatementRun run(stmts_->delete_playlist_members);
        run->bind(1, playlist_id);
        run->run();
    }
    tx.commit();
}

std::vector<TrackRow> LibraryStore::playlist_tracks(RowId playlist_id) {
    StatementRun run(stmts_->playlist_tracks);
    run->bind(1, playlist_id);
    std::vector<TrackRow> out;
    while (run->step()) out.push_back({run->column_text(0), run->column_text(1)});
    return out;
}

void LibraryStore::add_song_to_playlist(RowId playlist_id, RowId song_id) {
    StatementRun run(stmts_->add_song_to_playlist);
    run->bind(1, playlist_id);
    run->bind(2, song_id);
    run->run();
}

void LibraryStore::remove_song_from_playlist(RowId playlist_id, RowId song_id) {
    StatementRun run(stmts_->remove_song_from_playlist);
    run->bind(1, playlist_id);
    run->bind(2, song_id);
    run->run();
}

bool LibraryStore::titles_come_in_title_order() {
    StatementRun run(stmts_->plan_of_all_titles);
    bool by_index = false;
    // One plan row: "SCAN songs USING COVERING INDEX sqlite_autoindex_songs_1" when it does.
    while (run->step())
        by_index = by_index || run->column_text(3).find("INDEX") != std::string::npos;
    return by_index;
}

bool LibraryStore::changed_elsewhere() {
    StatementRun run(stmts_->data_version);
    run->step();
    std::int64_t version = run->column_int(0);
    bool changed = data_version_ != -1 && version != data_version_;
    data_version_ = version;
    return changed;
}

}  // namespace tonnelix
