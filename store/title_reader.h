#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tonnelix {

// Every title of the library (the catalogue's all_titles), read through a connection of its own a
// batch at a time. One read transaction spans every batch, so the rows are one snapshot of the
// file, whichever thread reads the later batches (one thread at a time). Titles that are not UTF-8
// text are passed over.
class TitleReader {
  public:
    // Opens its own read-only connection to the file at `path`; throws DatabaseError.
    explicit TitleReader(const std::string& path);
    ~TitleReader();
    TitleReader(const TitleReader&) = delete;
    TitleReader& operator=(const TitleReader&) = delete;

    // Hands up to `most` titles to `take`, in place (valid during the call only); false once every
    // row has been read. Throws DatabaseError when the read fails.
    bool read(std::size_t most, const std::function<void(std::string_view)>& take);
    // How many rows were passed over so far.
    std::size_t passed_over() const;

  private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

}  // namespace tonnelix
