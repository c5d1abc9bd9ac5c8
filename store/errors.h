#pragma once

#include <stdexcept>
#include <string>

#include <string_view>

namespace tonnelix {

// What the library was doing when it failed: reading it, or writing a change to it.
enum class LibraryAccess { reading, writing };

// Who hears of a library's failures once they have ended the handler they happened in.
class LibraryObserver {
  public:
    // The library could not be read or written, as `access` says; `what` is the engine's reason.
    virtual void library_failed(std::string_view what, LibraryAccess access) noexcept = 0;
    // The file the library had open has gone from its path.
    virtual void library_file_moved() noexcept = 0;

  protected:
    ~LibraryObserver() = default;
};

// Any database failure other than a uniqueness violation. `observer` is the library's, when the
// failure came through one that has an observer; `access`, what the library was doing then.
class DatabaseError : public std::runtime_error {
  public:
    explicit DatabaseError(const std::string& what,
                           LibraryAccess failed_access = LibraryAccess::reading)
        : std::runtime_error(what), access(failed_access) {}
    LibraryObserver* observer = nullptr;
    LibraryAccess access;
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
