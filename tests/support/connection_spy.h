#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace tonnelix::test_support {

// Keeps the handle of every SQLite connection this process opens while it lives, so a test can
// ask a connection of the program's own how it is set (a setting such as `synchronous` belongs
// to the connection, and a second one cannot read it). One spy at a time.
class ConnectionSpy {
  public:
    ConnectionSpy();
    ~ConnectionSpy();
    ConnectionSpy(const ConnectionSpy&) = delete;
    ConnectionSpy& operator=(const ConnectionSpy&) = delete;

    // The connections opened since the spy was made, oldest first.
    const std::vector<sqlite3*>& opened() const;
    // The first column of the first row of `sql` run on `conn`, as text ("" when no row).
    static std::string ask(sqlite3* conn, const char* sql);
};

}  // namespace tonnelix::test_support
