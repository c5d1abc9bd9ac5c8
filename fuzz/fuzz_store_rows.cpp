// The store reading rows that another program wrote: songs, playlists and memberships whose
// values are anything SQLite can hold (NULL, integers, reals, text that is not UTF-8, blobs), made
// from arbitrary bytes through a connection of the fuzzer's own. Every read of the program's
// answers or refuses; a title it lists is one it finds again.
#include <sqlite3.h>
#include <unistd.h>

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "library/song_library.h"
#include "store/library_store.h"

namespace {

std::string dir;

// Binds the next value the input describes: its kind, then up to 16 bytes of it.
void bind_value(sqlite3_stmt* statement, int index, const uint8_t*& p, const uint8_t* end) {
    const uint8_t kind = p < end ? *p++ : 0;
    const std::size_t length = p < end ? *p++ % 17 : 0;
    const std::size_t n = std::min<std::size_t>(length, std::size_t(end - p));
    const char* bytes = reinterpret_cast<const char*>(p);
    p += n;
    std::int64_t number = 0;
    for (std::size_t i = 0; i < n && i < 8; ++i) number = (number << 8) | uint8_t(bytes[i]);
    switch (kind % 5) {
        case 0:
            sqlite3_bind_null(statement, index);
            break;
        case 1:
            sqlite3_bind_int64(statement, index, number % 8);  // ids that other rows may name
            break;
        case 2:
            sqlite3_bind_double(statement, index, double(number) / 3.0);
            break;
        case 3:
            sqlite3_bind_text(statement, index, bytes, int(n), SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_bind_blob(statement, index, bytes, int(n), SQLITE_TRANSIENT);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dir = "/tmp/tonnelix-fuzz-store-XXXXXX";
    if (!mkdtemp(dir.data())) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = dir + "/tonnelix.db";
    for (const char* end : {"", "-wal", "-shm", "-journal"}) ::unlink((file + end).c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) std::abort();
    // The program's own tables, as it makes them; another program writes anything into them.
    sqlite3_exec(db,
                 "CREATE TABLE songs (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT UNIQUE, "
                 "file_path TEXT);"
                 "CREATE TABLE playlists (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE);"
                 "CREATE TABLE playlist_songs (playlist_id INTEGER, song_id INTEGER);",
                 nullptr, nullptr, nullptr);
    static const char* const inserts[] = {
        "INSERT OR IGNORE INTO songs (title, file_path) VALUES (?, ?)",
        "INSERT OR IGNORE INTO playlists (name) VALUES (?)",
        "INSERT INTO playlist_songs (playlist_id, song_id) VALUES (?, ?)",
    };
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    for (int rows = 0; p < end && rows < 32; ++rows) {
        sqlite3_stmt* statement = nullptr;
        const char* sql = inserts[*p++ % 3];
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) std::abort();
        for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i) {
            bind_value(statement, i, p, end);
        }
        sqlite3_step(statement);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);

    try {
        tonnelix::LibraryStore store(file);
        tonnelix::SongLibrary songs(store);
        songs.wait_until_loaded();
        for (std::size_t row = 0; row < songs.size(); ++row) {
            const QString title = songs.title(row);
            // A title it lists is one it can find again, with its path.
            (void)store.path_of_title(title.toStdString());
            if (!store.song_id_of_title(title.toStdString())) std::abort();
        }
        std::vector<std::uint32_t> found;
        songs.rows_matching(QStringLiteral("a"), 0, found);
        for (const tonnelix::PlaylistRow& playlist : store.all_playlists()) {
            (void)store.playlist_tracks(playlist.id);
        }
        (void)store.all_playlist_names();
    } catch (const std::exception&) {
        // Refused with a reason: what the program reports as an unusable library.
    }
    return 0;
}
