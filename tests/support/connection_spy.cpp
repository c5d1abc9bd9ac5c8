/*
 * Has SQLite call a hook on each connection as it opens and gathers the handles in one static
 * list, as the hook is given no pointer to a spy. Making or destroying a spy clears that list,
 * which is why two cannot overlap.
 */
#include "support/connection_spy.h"

namespace tonnelix::test_support {

namespace {

std::vector<sqlite3*>& handles() {
    static std::vector<sqlite3*> all;
    return all;
}

// Run by the engine for each connection as it opens.
int record(sqlite3* conn, const char**, const sqlite3_api_routines*) {
    handles().push_back(conn);
    return SQLITE_OK;
}

using Entry = void (*)();

}  // namespace

ConnectionSpy::ConnectionSpy() {
    handles().clear();
    sqlite3_auto_extension(reinterpret_cast<Entry>(&record));
}

ConnectionSpy::~ConnectionSpy() {
    sqlite3_cancel_auto_extension(reinterpret_cast<Entry>(&record));
    handles().clear();
}

const std::vector<sqlite3*>& ConnectionSpy::opened() const {
    return handles();
}

std::string ConnectionSpy::ask(sqlite3* conn, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(conn, sql, -1, &stmt, nullptr) != SQLITE_OK) return "";
    std::string answer;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        // Copied before the finalize below, which frees the text; a NULL value leaves the answer
        // empty.
        if (text) answer = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(stmt);
    return answer;
}

}  // namespace tonnelix::test_support
