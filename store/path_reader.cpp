#include "store/path_reader.h"

#include "store/library_engine.h"

namespace tonnelix {

struct PathReader::Engine {
    // Made on one thread, then used by one other alone: SQLite need not lock around its calls.
    explicit Engine(const std::string& path)
        : conn(path, ConnectionUse::one_thread_at_a_time),
          path_of(conn, sql_of(Entry::path_of_title)) {
        conn.execute("PRAGMA query_only=1");  // a reader, whatever happens to its code
    }
    ~Engine() {
        path_of.finalize();
        conn.close();
    }
    Connection conn;
    Statement path_of;
};

PathReader::PathReader(const std::string& path) : engine_(std::make_unique<Engine>(path)) {}

PathReader::~PathReader() = default;

std::optional<std::string> PathReader::path_of(std::string_view title) {
    StatementRun run(engine_->path_of);
    run->bind(1, title);
    if (!run->step()) return std::nullopt;
    return run->column_text(0);
}

}  // namespace tonnelix
