#include "store/library_store.h"

#include <algorithm>
#include <iterator>

#include "store/library_engine.h"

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

namespace {

std::vector<std::string> read_texts(Statement& stmt) {
    StatementRun run(stmt);
    std::vector<std::string> out;
    while (run->step()) out.push_back(run->column_text(0));
    return out;
}

// Begins a change on a writable engine: BEGIN IMMEDIATE, so a writer waits for another's lock
// instead of failing halfway.
Transaction begin_write(LibraryStore::Engine& engine) {
    return Transaction(engine.conn);
}

// Runs one entry as a change of its own, its values bound in order, and commits; gives the rows
// it matched.
template <typename... Values>
int write_one(LibraryStore::Engine& engine, Entry entry, Values... values) {
    Transaction tx = begin_write(engine);
    Statement& stmt = engine.get(entry);
    int changes = 0;
    {
        StatementRun run(stmt);
        int index = 0;
        (run->bind(++index, values), ...);
        run->run();
        changes = sqlite3_changes(engine.conn.handle());
    }
    tx.commit();
    return changes;
}

template <typename Key>
std::optional<RowId> first_id(Statement& stmt, Key key) {
    StatementRun run(stmt);
    run->bind(1, key);
    if (!run->step()) return std::nullopt;
    return run->column_int(0);
}

// Inside a change: the library's song with this title takes the song's path when its own file is
// missing, keeping its id. The title is the library's key, so it alone says which song it is.
bool find_again_in(LibraryStore::Engine& engine, const SongRow& song, const FileMissing& missing) {
    const std::optional<RowId> id = first_id(engine.get(Entry::song_id_of_title), song.title);
    if (!id) return false;
    std::string stored;
    {
        StatementRun run(engine.get(Entry::path_of_title));
        run->bind(1, song.title);
        if (!run->step()) return false;
        stored = run->column_text(0);
    }
    if (stored == song.file_path || !missing(stored)) return false;
    StatementRun run(engine.get(Entry::set_song_path));
    run->bind(1, song.file_path);
    run->bind(2, *id);
    run->run();
    return sqlite3_changes(engine.conn.handle()) > 0;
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
// first read fails), or an existing table without a column the statements use. Gives, table by
// table in the schema's order, whether the table is missing.
std::vector<bool> check_usable(Connection& conn) {
    Statement columns(conn, catalogue::kColumnsOfTable);
    std::vector<bool> missing;
    for (const NeededColumns& needed : kNeeded) {
        StatementRun run(columns);
        run->bind(1, std::string_view(needed.table));
        std::vector<std::string> present;
        while (run->step()) present.push_back(run->column_text(0));
        missing.push_back(present.empty());
        if (present.empty()) continue;  // created below
        for (const std::string& column : needed.columns) {
            if (std::find(present.begin(), present.end(), column) == present.end()) {
                throw DatabaseError(std::string("la table ") + needed.table +
                                    " n'a pas de colonne " + column);
            }
        }
    }
    return missing;
}

}  // namespace

LibraryStore::Engine::Engine(const std::string& path) : conn(path), file(path) {
    // The engine opens a file it may not write read-only: a backup restored from a read-only
    // medium is shown as it is, and written once it can be.
    read_only = sqlite3_db_readonly(conn.handle(), "main") == 1;
    const std::vector<bool> missing = check_usable(conn);
    if (read_only && missing.front()) {
        // Its songs are read by connections of their own too: without them it is no library.
        throw DatabaseError("le fichier est en lecture seule et n'a pas de table songs");
    }
    if (read_only) {
        // A table it lacks cannot be made in it: an empty one of the connection's own stands in
        // for it, so the catalogue reads nothing there (and no change reaches it).
        const std::string in_file = "CREATE TABLE IF NOT EXISTS";
        for (std::size_t i = 0; i < missing.size(); ++i) {
            if (!missing[i]) continue;
            std::string sql = kSchema[i];
            sql.replace(0, in_file.size(), "CREATE TEMP TABLE IF NOT EXISTS");
            conn.execute(sql.c_str());
        }
    } else {
        // WAL keeps each per-change commit durable (synchronous=FULL) at a fraction of the cost
        // of the rollback journal.
        conn.execute("PRAGMA journal_mode=WAL");
        conn.execute("PRAGMA synchronous=FULL");
        Transaction tx(conn);
        for (const char* sql : kSchema) conn.execute(sql);
        tx.commit();
    }
    all.reserve(std::size(kSql));
    for (const char* sql : kSql) all.emplace_back(conn, sql);
    // Its log and shared memory, made by now: named after the path, not after the file.
    file.note_companions();
}

void LibraryStore::Engine::close() {
    for (Statement& s : all) s.finalize();
    conn.close();
}

template <typename Body>
decltype(auto) LibraryStore::observed(LibraryAccess access, Body&& body) {
    // The failure is only marked with who hears of it: it still goes up to the handler, and is
    // told at the handler's edge, once everything it held is let go.
    try {
        return std::forward<Body>(body)();
    } catch (LibraryMoved& e) {
        e.observer = observer_;
        throw;
    } catch (DatabaseError& e) {
        e.observer = observer_;
        e.access = access;
        throw;
    }
}

LibraryStore::Engine& LibraryStore::engine() {
    if (!engine_) throw DatabaseError(open_failure_.value_or("la bibliothèque est fermée"));
    return *engine_;
}

LibraryStore::Engine& LibraryStore::writable_engine() {
    // Refused first: a file that is no longer the one at the path (a change to it would be lost
    // with it), and one that cannot be written, with the system's reason.
    engine().file.check_writable();
    if (engine_->read_only) {
        // Writable since it was opened: the same file, opened anew for writing, so the next
        // change is kept without a restart.
        auto writable = std::make_unique<Engine>(path_);
        if (writable->read_only) {
            throw DatabaseError("le fichier est en lecture seule", LibraryAccess::writing);
        }
        engine_->close();
        engine_ = std::move(writable);
        take_foreign_commits();
    }
    return *engine_;
}

void LibraryStore::set_observer(LibraryObserver* observer) {
    observer_ = observer;
}

LibraryStore::LibraryStore(const std::string& path)
    : path_(path), engine_(std::make_unique<Engine>(path)) {
    take_foreign_commits();
}

LibraryStore::~LibraryStore() {
    close();
}

void LibraryStore::close() {
    if (engine_) engine_->close();
    engine_.reset();
    open_failure_.reset();
}

bool LibraryStore::is_open() const {
    return engine_ && engine_->conn.is_open();
}

bool LibraryStore::read_only() const {
    return engine_ && engine_->read_only;
}

bool LibraryStore::still_at_path() const {
    return engine_ && engine_->file.still_at_path();
}

void LibraryStore::reopen() {
    observed(LibraryAccess::reading, [&] {
        if (engine_) {
            engine_->close();
            // The engine leaves its log and shared memory behind when its file has moved.
            engine_->file.remove_stale_companions();
            engine_.reset();
        }
        try {
            engine_ = std::make_unique<Engine>(path_);
            open_failure_.reset();
        } catch (const DatabaseError& e) {
            open_failure_ = e.what();  // every call says it, until a reopen succeeds
            throw;
        }
        take_foreign_commits();
    });
}

const std::string& LibraryStore::path() const {
    return path_;
}

std::unique_ptr<TitleReader> LibraryStore::title_reader() {
    return observed(LibraryAccess::reading, [&] {
        // Opened by its path: a file moved since would give another file's rows.
        engine().file.check_at_path();
        return std::make_unique<TitleReader>(path());
    });
}

std::unique_ptr<PathReader> LibraryStore::path_reader() {
    return observed(LibraryAccess::reading, [&] {
        engine().file.check_at_path();  // opened by its path, as the title reader is
        return std::make_unique<PathReader>(path());
    });
}

std::optional<std::string> LibraryStore::path_of_title(std::string_view title) {
    return observed(LibraryAccess::reading, [&]() -> std::optional<std::string> {
        StatementRun run(engine().get(Entry::path_of_title));
        run->bind(1, title);
        if (!run->step()) return std::nullopt;
        return run->column_text(0);
    });
}

void LibraryStore::add_song(std::string_view title, std::string_view file_path) {
    observed(LibraryAccess::writing,
             [&] { write_one(writable_engine(), Entry::add_song, title, file_path); });
}

std::vector<bool> LibraryStore::add_songs_if_new(const std::vector<SongRow>& songs) {
    const std::vector<SongFate> fates = add_songs(songs);
    std::vector<bool> added;
    added.reserve(fates.size());
    for (SongFate fate : fates) added.push_back(fate == SongFate::added);
    return added;
}

std::vector<SongFate> LibraryStore::add_songs(const std::vector<SongRow>& songs,
                                              const FileMissing& missing) {
    return observed(LibraryAccess::writing, [&] {
        std::vector<SongFate> fates;
        fates.reserve(songs.size());
        Engine& engine = writable_engine();
        Transaction tx = begin_write(engine);
        Statement& insert = engine.get(Entry::add_song_if_new);
        for (const SongRow& song : songs) {
            {
                StatementRun run(insert);
                run->bind(1, song.title);
                run->bind(2, song.file_path);
                run->run();
            }
            if (sqlite3_changes(engine.conn.handle()) > 0) {
                fates.push_back(SongFate::added);
            } else if (missing && find_again_in(engine, song, missing)) {
                fates.push_back(SongFate::found_again);
            } else {
                fates.push_back(SongFate::already_there);
            }
        }
        tx.commit();
        return fates;
    });
}

bool LibraryStore::find_again(const SongRow& song, const FileMissing& missing) {
    return observed(LibraryAccess::writing, [&] {
        Engine& engine = writable_engine();
        Transaction tx = begin_write(engine);
        const bool found = find_again_in(engine, song, missing);
        tx.commit();
        return found;
    });
}

bool LibraryStore::remove_song(std::string_view title) {
    return observed(LibraryAccess::writing,
                    [&] { return write_one(writable_engine(), Entry::remove_song, title) > 0; });
}

std::optional<RowId> LibraryStore::song_id_of_title(std::string_view title) {
    return observed(LibraryAccess::reading, [&]() -> std::optional<RowId> {
        return first_id(engine().get(Entry::song_id_of_title), title);
    });
}

std::optional<RowId> LibraryStore::song_id_of_path(std::string_view file_path) {
    return observed(LibraryAccess::reading, [&]() -> std::optional<RowId> {
        return first_id(engine().get(Entry::song_id_of_path), file_path);
    });
}

bool LibraryStore::song_exists(RowId song_id) {
    return observed(LibraryAccess::reading, [&] {
        return first_id(engine().get(Entry::song_exists), song_id).has_value();
    });
}

std::vector<PlaylistRow> LibraryStore::all_playlists() {
    return observed(LibraryAccess::reading, [&] {
        StatementRun run(engine().get(Entry::all_playlists));
        std::vector<PlaylistRow> out;
        while (run->step()) out.push_back({run->column_int(0), run->column_text(1)});
        return out;
    });
}

std::vector<std::string> LibraryStore::all_playlist_names() {
    return observed(LibraryAccess::reading,
                    [&] { return read_texts(engine().get(Entry::all_playlist_names)); });
}

std::optional<RowId> LibraryStore::playlist_id_of_name(std::string_view name) {
    return observed(LibraryAccess::reading, [&]() -> std::optional<RowId> {
        return first_id(engine().get(Entry::playlist_id_of_name), name);
    });
}

void LibraryStore::add_playlist(std::string_view name) {
    observed(LibraryAccess::writing,
             [&] { write_one(writable_engine(), Entry::add_playlist, name); });
}

bool LibraryStore::rename_playlist(std::string_view new_name, RowId playlist_id) {
    return observed(LibraryAccess::writing, [&] {
        // Rows matched, so a rename to the name it already has counts as done.
        return write_one(writable_engine(), Entry::rename_playlist, new_name, playlist_id) > 0;
    });
}

void LibraryStore::delete_playlist(RowId playlist_id) {
    observed(LibraryAccess::writing, [&] {
        Engine& engine = writable_engine();
        Transaction tx = begin_write(engine);
        {
            StatementRun run(engine.get(Entry::delete_playlist_row));
            run->bind(1, playlist_id);
            run->run();
        }
        {
            StatementRun run(engine.get(Entry::delete_playlist_members));
            run->bind(1, playlist_id);
            run->run();
        }
        tx.commit();
    });
}

AddedPlaylist LibraryStore::add_playlist_with_songs(std::string_view name,
                                                    const std::vector<SongRow>& songs) {
    return observed(LibraryAccess::writing, [&] {
        Engine& engine = writable_engine();
        Transaction tx = begin_write(engine);
        sqlite3* db = engine.conn.handle();
        AddedPlaylist made{0, std::string(name), {}, 0};
        // Looked up within the transaction, so no other writer can take the name meanwhile.
        for (int n = 2; first_id(engine.get(Entry::playlist_id_of_name), made.name); ++n) {
            made.name = std::string(name) + " (" + std::to_string(n) + ")";
        }
        {
            StatementRun run(engine.get(Entry::add_playlist));
            run->bind(1, made.name);
            run->run();
            made.id = sqlite3_last_insert_rowid(db);
        }
        made.added.reserve(songs.size());
        for (const SongRow& song : songs) {
            std::optional<RowId> song_id =
                first_id(engine.get(Entry::song_id_of_title), song.title);
            made.added.push_back(!song_id);
            if (!song_id) {
                StatementRun run(engine.get(Entry::add_song));
                run->bind(1, song.title);
                run->bind(2, song.file_path);
                run->run();
                song_id = sqlite3_last_insert_rowid(db);
            }
            StatementRun run(engine.get(Entry::add_song_to_playlist));
            run->bind(1, made.id);
            run->bind(2, *song_id);
            run->run();
            made.members += static_cast<std::size_t>(sqlite3_changes(db));
        }
        tx.commit();
        return made;
    });
}

std::vector<SongRow> LibraryStore::playlist_tracks(RowId playlist_id) {
    return observed(LibraryAccess::reading, [&] {
        StatementRun run(engine().get(Entry::playlist_tracks));
        run->bind(1, playlist_id);
        std::vector<SongRow> out;
        while (run->step()) out.push_back({run->column_text(0), run->column_text(1)});
        return out;
    });
}

void LibraryStore::add_song_to_playlist(RowId playlist_id, RowId song_id) {
    observed(LibraryAccess::writing, [&] {
        write_one(writable_engine(), Entry::add_song_to_playlist, playlist_id, song_id);
    });
}

void LibraryStore::remove_song_from_playlist(RowId playlist_id, RowId song_id) {
    observed(LibraryAccess::writing, [&] {
        write_one(writable_engine(), Entry::remove_song_from_playlist, playlist_id, song_id);
    });
}

bool LibraryStore::titles_come_in_title_order() {
    return observed(LibraryAccess::reading, [&] {
        StatementRun run(engine().get(Entry::plan_of_all_titles));
        bool by_index = false;
        // One plan row: "SCAN songs USING COVERING INDEX sqlite_autoindex_songs_1" when it does.
        while (run->step())
            by_index = by_index || run->column_text(3).find("INDEX") != std::string::npos;
        return by_index;
    });
}

bool LibraryStore::take_foreign_commits() {
    return observed(LibraryAccess::reading, [&] {
        Engine& engine = this->engine();
        StatementRun run(engine.get(Entry::data_version));
        run->step();
        std::int64_t version = run->column_int(0);
        bool changed = engine.data_version != -1 && version != engine.data_version;
        engine.data_version = version;
        return changed;
    });
}

}  // namespace tonnelix
