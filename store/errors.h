#pragma once

#include <stdexcept>
#include <string>

#include <string_view>

namespace tonnelix {

// Who hears of a library's failures once they have ended the handler they happened in.
class LibraryObserver {
  public:
    // The library could not be read or written; `what` is the engine's reason.
    virtual void library_failed(std::string_view what) noexcept = 0;
    // The file the library had open has gone from its path.
    virtual void library_file_moved() noexcept = 0;

  protected:
    ~LibraryObserver() = default;
};

// Any database failure other than a uniqueness violation. `observer` is the library's, when the
// failure came through one that has an observer.
class DatabaseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    LibraryObserver* observer = nullptr;
};

// The file the library has open is no longer the one at its path (moved, deleted or replaced by
// another): the change was not made, in either file. A sibling of DatabaseError.
class LibraryMoved : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    LibraryObserver* observer = nullptr;
};

// A UNIQUE constraint refused a change; a sibling of DatabaseError, never caught by it, so callers
// that expect a conflict catch only this.
class UniqueViolation : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace tonnelix
