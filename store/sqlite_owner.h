#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tonnelix {

// How long a statement waits for another connection's lock before it fails.
inline constexpr int kBusyTimeoutMs = 2000;

// Whether a connection may be used by two threads at once (SQLite then locks around each call),
// or only ever by one thread at a time (handed from one to the next, never shared).
enum class ConnectionUse { shared, one_thread_at_a_time };

// Owns one SQLite connection; closing it twice is harmless.
class Connection {
  public:
    // Opens (creating if missing) the database file at `path`; throws DatabaseError on failure.
    explicit Connection(const std::string& path, ConnectionUse use = ConnectionUse::shared);

    // The raw handle for statements; throws DatabaseError once the connection is closed.
    sqlite3* handle() const;

    // Runs SQL text that takes no parameters (schema, pragmas, transaction control).
    void execute(const char* sql);

    // Closes the connection; every statement prepared on it must be finalized first.
    void close();

    bool is_open() const { return db_ != nullptr; }

  private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    std::unique_ptr<sqlite3, Closer> db_;
};

// Owns one prepared statement, prepared once and reused.
class Statement {
  public:
    Statement(Connection& conn, const char* sql);

    // Readies the statement for another run: reset and clear its bindings.
    void reset();

    // Binds UTF-8 text (copied) or an integer to the 1-based parameter `index`.
    void bind(int index, std::string_view text);
    void bind(int index, std::int64_t value);

    // Steps once: true while a row is ready, false when done; throws on any failure,
    // UniqueViolation for a UNIQUE constraint.
    bool step();

    // Steps until done, for statements that return no rows.
    void run();

    std::string column_text(int index) const;
    // The text in place, valid until the next step, reset or finalization.
    std::string_view column_view(int index) const;
    std::int64_t column_int(int index) const;
    // True when the column holds text (not NULL, a number or a BLOB).
    bool column_is_text(int index) const;

    void finalize() { stmt_.reset(); }

  private:
    [[noreturn]] void fail(int code) const;

    struct Finalizer {
        void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
    };
    Connection& conn_;
    std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

// Resets a statement when a run ends, however it ends, so its bindings never leak into the next.
class StatementRun {
  public:
    explicit StatementRun(Statement& stmt) : stmt_(stmt) { stmt_.reset(); }
    ~StatementRun() { stmt_.reset(); }
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;
    Statement* operator->() { return &stmt_; }

  private:
    Statement& stmt_;
};

// A write transaction that rolls back unless committed.
class Transaction {
  public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Makes every change since the start durable; throws DatabaseError when the commit fails.
    void commit();

  private:
    Connection& conn_;
    bool done_ = false;
};

// The connection's latest error as text.
std::string error_text(sqlite3* db);

}  // namespace tonnelix
