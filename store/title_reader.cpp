#include "store/title_reader.h"

#include "store/library_engine.h"
#include "store/title_text.h"

namespace tonnelix {

struct TitleReader::Engine {
    // Made here, then used by the loading thread alone: SQLite need not lock around each of the
    // five calls a row takes.
    explicit Engine(const std::string& path)
        : conn(path, ConnectionUse::one_thread_at_a_time), all(conn, sql_of(Entry::all_titles)) {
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

TitleReader::TitleReader(const std::string& path) : engine_(std::make_unique<Engine>(path)) {}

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
        if (!holds_title_text(engine_->all, 0)) {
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

}  // namespace tonnelix
