/*
 * Wraps SQLite's C calls in owning types, so that a failure to open, prepare, bind or step
 * surfaces as an exception carrying SQLite's own message. Statements are prepared on an open
 * Connection and keep a reference to it, so it must outlive them. A run binds its parameters,
 * steps while rows come and reads columns between steps, then resets before the next binding. A
 * Transaction brackets such runs on the same connection.
 */
#include "store/sqlite_owner.h"

#include "store/errors.h"

namespace tonnelix {

std::string error_text(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "database closed";
}

Connection::Connection(const std::string& path, ConnectionUse use) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                      (use == ConnectionUse::one_thread_at_a_time ? SQLITE_OPEN_NOMUTEX : 0);
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    db_.reset(raw);  // owned even on failure, as sqlite3_open_v2 may allocate a handle anyway
    if (rc != SQLITE_OK) {
        throw DatabaseError(path + ": " + error_text(raw));
    }
    sqlite3_extended_result_codes(raw, 1);
    // Another program holding the file for a moment (a second Tonnelix, a backup) is waited for.
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
}

sqlite3* Connection::handle() const {
    if (!db_) throw DatabaseError("database closed");
    return db_.get();
}

void Connection::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(handle(), sql, nullptr, nullptr, &message) == SQLITE_OK) return;
    // Copied before the free below, since SQLite allocated the message; freeing null does nothing.
    std::string text = message ? message : error_text(db_.get());
    sqlite3_free(message);
    throw DatabaseError(text);
}

void Connection::close() {
    db_.reset();
}

Statement::Statement(Connection& conn, const char* sql) : conn_(conn) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(conn.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    stmt_.reset(raw);
    if (rc != SQLITE_OK) {
        throw DatabaseError(error_text(conn.handle()) + " (" + sql + ")");
    }
}

// Does nothing once finalized, so a StatementRun may end after that. The result of sqlite3_reset
// is dropped because it only repeats the failure of the last step, which step() has thrown
// already.
void Statement::reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_.get());
    sqlite3_clear_bindings(stmt_.get());
}

void Statement::fail(int code) const {
    std::string text = error_text(conn_.is_open() ? conn_.handle() : nullptr);
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) {
        throw UniqueViolation(text);
    }
    throw DatabaseError(text);
}

void Statement::bind(int index, std::string_view text) {
    if (!stmt_) throw DatabaseError("database closed");
    int rc = sqlite3_bind_text64(stmt_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    if (rc != SQLITE_OK) fail(rc);
}

void Statement::bind(int index, std::int64_t value) {
    if (!stmt_) throw DatabaseError("database closed");
    int rc = sqlite3_bind_int64(stmt_.get(), index, value);
    if (rc != SQLITE_OK) fail(rc);
}

bool Statement::step() {
    if (!stmt_) throw DatabaseError("database closed");
    int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The extended code is needed to tell constraints apart: a UNIQUE clash is 2067, while its
    // primary code, 19, is shared by every kind of constraint.
    fail(sqlite3_extended_errcode(conn_.handle()));
}

void Statement::run() {
    while (step()) {
    }
}

std::string Statement::column_text(int index) const {
    // The text is fetched before its size, as the fetch may convert the value and change its byte
    // count. NULL comes back as an empty string.
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), index));
    int size = sqlite3_column_bytes(stmt_.get(), index);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

std::string_view Statement::column_view(int index) const {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), index));
    int size = sqlite3_column_bytes(stmt_.get(), index);
    return text ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

// Ask this before reading the column as text: after a conversion SQLite leaves the reported type
// undefined.
bool Statement::column_is_text(int index) const {
    return sqlite3_column_type(stmt_.get(), index) == SQLITE_TEXT;
}

std::int64_t Statement::column_int(int index) const {
    return sqlite3_column_int64(stmt_.get(), index);
}

Transaction::Transaction(Connection& conn) : conn_(conn) {
    // IMMEDIATE takes the write lock here, so waiting for another writer happens before any change
    // is made.
    conn_.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (done_ || !conn_.is_open()) return;
    // Calls SQLite directly because execute() could throw out of a destructor.
    sqlite3_exec(conn_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    conn_.execute("COMMIT");
    // Reached only when COMMIT succeeded; otherwise the destructor still rolls back.
    done_ = true;
}

}  // namespace tonnelix
