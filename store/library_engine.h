#pragma once

// The engine behind LibraryStore and TitleReader: the catalogue's entries by name, and the main
// connection with every entry prepared on it. Only store/ includes it.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "store/catalogue.h"
#include "store/file_guard.h"
#include "store/library_store.h"
#include "store/sqlite_owner.h"

namespace tonnelix {

// One value per catalogue entry, in the catalogue's order.
enum class Entry : std::size_t {
#define TONNELIX_ENTRY(name, sql, contract) name,
    TONNELIX_USER_STATEMENTS(TONNELIX_ENTRY) TONNELIX_HOUSEKEEPING_STATEMENTS(TONNELIX_ENTRY)
#undef TONNELIX_ENTRY
        count
};

inline constexpr const char* kSql[] = {
#define TONNELIX_SQL(name, sql, contract) sql,
    TONNELIX_USER_STATEMENTS(TONNELIX_SQL) TONNELIX_HOUSEKEEPING_STATEMENTS(TONNELIX_SQL)
#undef TONNELIX_SQL
};
static_assert(std::size(kSql) == static_cast<std::size_t>(Entry::count));

// The SQL of one entry.
inline const char* sql_of(Entry entry) {
    return kSql[static_cast<std::size_t>(entry)];
}

// The connection, the file it opened held to its path, and the whole catalogue prepared in its
// order.
struct LibraryStore::Engine {
    // Opens the file, refuses one the catalogue cannot work with, and creates the missing tables;
    // a file that can only be read is opened so, and must hold its tables already.
    explicit Engine(const std::string& file);
    Statement& get(Entry entry) { return all[static_cast<std::size_t>(entry)]; }
    void close();

    Connection conn;
    FileGuard file;
    std::vector<Statement> all;
    std::int64_t data_version = -1;
    bool read_only = false;
};

}  // namespace tonnelix
