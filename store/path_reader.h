#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tonnelix {

// The path stored for a title (the catalogue's path_of_title), read through a connection of its
// own, so that a worker can look paths up beside the main connection; one thread at a time.
class PathReader {
  public:
    // Opens its own read-only connection to the file at `path`; throws DatabaseError.
    explicit PathReader(const std::string& path);
    ~PathReader();
    PathReader(const PathReader&) = delete;
    PathReader& operator=(const PathReader&) = delete;

    // The path stored for `title` as the file holds it now; none when no song has the title.
    // Throws DatabaseError when the read fails.
    std::optional<std::string> path_of(std::string_view title);

  private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

}  // namespace tonnelix
