#include "store/library_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "store/catalogue.h"
#include "store/sqlite_owner.h"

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

// One value per catalogue entry, in the catalogue's order.
enum class Entry : std::size_t {
#define TONNELIX_ENTRY(name, sql, contract) name,
    TONNELIX_USER_STATEMENTS(TONNELIX_ENTRY) TONNELIX_HOUSEKEEPING_STATEMENTS(TONNELIX_ENTRY)
#undef TONNELIX_ENTRY
        count
};

constexpr const char* kSql[] = {
#define TONNELIX_SQL(name, sql, contract) sql,
    TONNELIX_USER_STATEMENTS(TONNELIX_SQL) TONNELIX_HOUSEKEEPING_STATEMENTS(TONNELIX_SQL)
#undef TONNELIX_SQL
};
static_assert(std::size(kSql) == static_cast<std::size_t>(Entry::count));

}  // namespace

namespace {

std::vector<std::string> read_texts(Statement& stmt) {
    StatementRun run(stmt);
    std::vector<std::string> out;
    while (run->step()) out.push_back(run->column_text(0));
    return out;
}

// A file, whatever its name: its device and inode.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> file_at(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

// What a change is written to: the connection, the path it was opened by, and the file it found
// there.
struct Target {
    Connection& conn;
    const std::string& path;
    FileId id;
};

// Begins a change: BEGIN IMMEDIATE, so a writer waits for another's lock instead of failing
// halfway. Refused first: a file that is no longer the one at the path (a change to it would be
// lost with it), and a file made read-only since it was opened (the open connection could still
// write to it, against the user's wish).
Transaction begin_write(const Target& target) {
    if (file_at(target.path) != target.id) {
        throw LibraryMoved("le fichier " + target.path + " a été déplacé ou remplacé");
    }
    if (::access(target.path.c_str(), W_OK) != 0 &&
        (errno == EACCES || errno == EROFS || errno == EPERM)) {
        throw DatabaseError("le fichier est en lecture seule");
    }
    return Transaction(target.conn);
}

// Runs one entry as a change of its own, its values bound in order, and commits; gives the rows
// it matched.
template <typename... Values>
int write_one(const Target& target, Statement& stmt, Values... values) {
    Transaction tx = begin_write(target);
    int changes = 0;
    {
        StatementRun run(stmt);
        int index = 0;
        (run->bind(++index, values), ...);
        run->run();
        changes = sqlite3_changes(target.conn.handle());
    }
    tx.commit();
    return changes;
}

// Well-formed UTF-8: no stray or overlong sequence, no surrogate, nothing past U+10FFFF.
bool is_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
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
    Statement columns(conn, catalogue::kColumnsOfTable);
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

// The engine behind the store: the connection, the file it names, and the whole catalogue
// prepared in its order. Only this file can name it.
struct LibraryStore::Engine {
    explicit Engine(const std::string& file) : conn(file), path(file) {
        check_usable(conn);
        id = file_at(path).value_or(FileId{});
        // WAL keeps each per-change commit durable (synchronous=FULL) at a fraction of the cost of
        // the rollback journal.
        conn.execute("PRAGMA journal_mode=WAL");
        conn.execute("PRAGMA synchronous=FULL");
        {
            Transaction tx(conn);
            for (const char* sql : kSchema) conn.execute(sql);
            tx.commit();
        }
        all.reserve(std::size(kSql));
        for (const char* sql : kSql) all.emplace_back(conn, sql);
        // Its log and shared memory, made by now: named after the path, not after the file.
        wal = file_at(path + "-wal");
        shm = file_at(path + "-shm");
    }
    Statement& get(Entry entry) { return all[static_cast<std::size_t>(entry)]; }
    Target target() { return {conn, path, id}; }
    void close() {
        for (Statement& s : all) s.finalize();
        conn.close();
    }

    Connection conn;
    std::string path;
    FileId id;  // the file found at the path when it was opened
    std::optional<FileId> wal, shm;
    std::vector<Statement> all;
    std::int64_t data_version = -1;
};

LibraryStore::LibraryStore(const std::string& path) : engine_(std::make_unique<Engine>(path)) {
    changed_elsewhere();
}

LibraryStore::~LibraryStore() {
    close();
}

void LibraryStore::close() {
    engine_->close();
}

bool LibraryStore::is_open() const {
    return engine_->conn.is_open();
}

bool LibraryStore::still_at_path() const {
    return file_at(engine_->path) == engine_->id;
}

void LibraryStore::reopen() {
    const std::string path = engine_->path;
    engine_->close();
    if (!still_at_path()) {
        // Its log and shared memory are named after the path: left there, they would be read as
        // the log of whatever file is at the path now, and shadow its rows. The engine leaves them
        // when its file has moved, so they go here, if they are still the ones it made.
        for (const auto& [suffix, made] :
             {std::pair{"-wal", engine_->wal}, {"-shm", engine_->shm}}) {
            if (made && file_at(path + suffix) == made) ::unlink((path + suffix).c_str());
        }
    }
    engine_ = std::make_unique<Engine>(path);
    changed_elsewhere();
}

const std::string& LibraryStore::path() const {
    return engine_->path;
}

std::vector<std::string> LibraryStore::all_titles() {
    std::vector<std::string> titles;
    all_titles([&titles](std::string_view title) { titles.emplace_back(title); });
    return titles;
}

std::size_t LibraryStore::all_titles(const std::function<void(std::string_view)>& take) {
    StatementRun run(engine_->get(Entry::all_titles));
    std::size_t passed_over = 0;
    while (run->step()) {
        // The type first: reading a value as text converts it.
        if (!run->column_is_text(0) || !is_utf8(run->column_view(0))) {
            ++passed_over;
            continue;
        }
        take(run->column_view(0));
    }
    return passed_over;
}

struct TitleReader::Engine {
    explicit Engine(const std::string& path)
        : conn(path), all(conn, kSql[std::size_t(Entry::all_titles)]) {
        conn.execute("PRAGMA query_only=1");  // a reader, whatever happens to its code
    }
    ~Engine() {
        all.finalize();
        conn.close();
    }
    Connection conn;
    Statement all;
    bool done = false;
    std::size_t passed_over = 0;
};

TitleReader::TitleReader(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}

TitleReader::~TitleReader() = default;

bool TitleReader::read(std::size_t most, const std::function<void(std::string_view)>& take) {
    // The statement is stepped across calls and never reset between them: its read transaction
    // is what keeps the batches one snapshot.
    for (std::size_t n = 0; n < most && !engine_->done; ++n) {
        if (!engine_->all.step()) {
            engine_->done = true;
            engine_->all.reset();
            break;
        }
        // The type first: reading a value as text converts it.
        if (!engine_->all.column_is_text(0) || !is_utf8(engine_->all.column_view(0))) {
            ++engine_->passed_over;
            continue;
        }
        take(engine_->all.column_view(0));
    }
    return !engine_->done;
}

std::size_t TitleReader::passed_over() const {
    return engine_->passed_over;
}

std::unique_ptr<TitleReader> LibraryStore::title_reader() {
    if (!is_open()) throw DatabaseError("database closed");
    // Opened by its path: a file moved since would give another file's rows.
    if (!still_at_path()) {
        throw LibraryMoved("le fichier " + engine_->path + " a été déplacé ou remplacé");
    }
    return std::unique_ptr<TitleReader>(
        new TitleReader(std::make_unique<TitleReader::Engine>(engine_->path)));
}

std::optional<std::string> LibraryStore::path_of_title(std::string_view title) {
    StatementRun run(engine_->get(Entry::path_of_title));
    run->bind(1, title);
    if (!run->step()) return std::nullopt;
    return run->column_text(0);
}

void LibraryStore::add_song(std::string_view title, std::string_view file_path) {
    write_one(engine_->target(), engine_->get(Entry::add_song), title, file_path);
}

std::vector<bool> LibraryStore::add_songs_if_new(const std::vector<SongRow>& songs) {
    std::vector<bool> added;
    added.reserve(songs.size());
    Transaction tx = begin_write(engine_->target());
    Statement& insert = engine_->get(Entry::add_song_if_new);
    for (const SongRow& song : songs) {
        StatementRun run(insert);
        run->bind(1, song.title);
        run->bind(2, song.file_path);
        run->run();
        added.push_back(sqlite3_changes(engine_->conn.handle()) > 0);
    }
    tx.commit();
    return added;
}

bool LibraryStore::remove_song(std::string_view title) {
    return write_one(engine_->target(), engine_->get(Entry::remove_song), title) > 0;
}

std::optional<RowId> LibraryStore::song_id_of_title(std::string_view title) {
    return first_id(engine_->get(Entry::song_id_of_title), title);
}

std::optional<RowId> LibraryStore::song_id_of_path(std::string_view file_path) {
    return first_id(engine_->get(Entry::song_id_of_path), file_path);
}

bool LibraryStore::song_exists(RowId song_id) {
    return first_id(engine_->get(Entry::song_exists), song_id).has_value();
}

std::vector<PlaylistRow> LibraryStore::all_playlists() {
    StatementRun run(engine_->get(Entry::all_playlists));
    std::vector<PlaylistRow> out;
    while (run->step()) out.push_back({run->column_int(0), run->column_text(1)});
    return out;
}

std::vector<std::string> LibraryStore::all_playlist_names() {
    return read_texts(engine_->get(Entry::all_playlist_names));
}

std::optional<RowId> LibraryStore::playlist_id_of_name(std::string_view name) {
    return first_id(engine_->get(Entry::playlist_id_of_name), name);
}

void LibraryStore::add_playlist(std::string_view name) {
    write_one(engine_->target(), engine_->get(Entry::add_playlist), name);
}

bool LibraryStore::rename_playlist(std::string_view new_name, RowId playlist_id) {
    // Rows matched, so a rename to the name it already has counts as done.
    return write_one(engine_->target(), engine_->get(Entry::rename_playlist), new_name,
                     playlist_id) > 0;
}

void LibraryStore::delete_playlist(RowId playlist_id) {
    Transaction tx = begin_write(engine_->target());
    {
        StatementRun run(engine_->get(Entry::delete_playlist_row));
        run->bind(1, playlist_id);
        run->run();
    }
    {
        StatementRun run(engine_->get(Entry::delete_playlist_members));
        run->bind(1, playlist_id);
        run->run();
    }
    tx.commit();
}

std::vector<SongRow> LibraryStore::playlist_tracks(RowId playlist_id) {
    StatementRun run(engine_->get(Entry::playlist_tracks));
    run->bind(1, playlist_id);
    std::vector<SongRow> out;
    while (run->step()) out.push_back({run->column_text(0), run->column_text(1)});
    return out;
}

void LibraryStore::add_song_to_playlist(RowId playlist_id, RowId song_id) {
    write_one(engine_->target(), engine_->get(Entry::add_song_to_playlist), playlist_id, song_id);
}

void LibraryStore::remove_song_from_playlist(RowId playlist_id, RowId song_id) {
    write_one(engine_->target(), engine_->get(Entry::remove_song_from_playlist), playlist_id,
              song_id);
}

bool LibraryStore::titles_come_in_title_order() {
    StatementRun run(engine_->get(Entry::plan_of_all_titles));
    bool by_index = false;
    // One plan row: "SCAN songs USING COVERING INDEX sqlite_autoindex_songs_1" when it does.
    while (run->step())
        by_index = by_index || run->column_text(3).find("INDEX") != std::string::npos;
    return by_index;
}

LibraryStore::Durability LibraryStore::durability() {
    Durability out;
    {
        StatementRun run(engine_->get(Entry::journal_mode));
        if (run->step()) out.journal_mode = run->column_text(0);
    }
    StatementRun run(engine_->get(Entry::synchronous_level));
    out.synchronous = run->step() ? run->column_int(0) : -1;
    return out;
}

bool LibraryStore::changed_elsewhere() {
    StatementRun run(engine_->get(Entry::data_version));
    run->step();
    std::int64_t version = run->column_int(0);
    bool changed = engine_->data_version != -1 && version != engine_->data_version;
    engine_->data_version = version;
    return changed;
}

}  // namespace tonnelix
