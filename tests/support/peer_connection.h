#pragma once

#include <sqlite3.h>

#include <sstream>
#include <string>
#include <vector>

namespace tonnelix::test_support {

// A second connection to a library file, of the test's own, beside the program's: to see what
// really reached the file, or to write as another program would.
class PeerConnection {
  public:
    explicit PeerConnection(const std::string& file, bool read_only = false) {
        sqlite3_open_v2(
            file.c_str(), &db_,
            read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~PeerConnection() { sqlite3_close(db_); }
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    // Runs SQL that returns nothing; the engine's error text, or "" when it went through.
    std::string exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
        std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return text;
    }

    // Every row of a query, top to bottom, each row its columns as text (NULL as "NULL").
    std::vector<std::vector<std::string>> rows(const std::string& sql) const {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return out;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return out;
    }

    // The first column of every row.
    std::vector<std::string> column(const std::string& sql) const {
        std::vector<std::string> out;
        for (std::vector<std::string>& row : rows(sql)) out.push_back(std::move(row.at(0)));
        return out;
    }

    // The first column of the first row as text; "" when there is no row or it failed.
    std::string text(const std::string& sql) const {
        std::vector<std::string> values = column(sql);
        return values.empty() ? std::string() : values.front();
    }

    // The first column of the first row as a number (a count, a pragma); -1 when there is none.
    long long count(const std::string& sql) const {
        std::string value = text(sql);
        return value.empty() ? -1 : std::stoll(value);
    }

    // A query's rows as one text, columns ended by '|' and rows by a new line.
    std::string dump(const std::string& sql) const {
        std::ostringstream out;
        for (const std::vector<std::string>& row : rows(sql)) {
            for (const std::string& value : row) out << value << '|';
            out << '\n';
        }
        return out.str();
    }

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace tonnelix::test_support
