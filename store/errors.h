#pragma once

#include <stdexcept>
#include <string>

namespace tonnelix {

// Any database failure other than a uniqueness violation.
class DatabaseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The file the library has open is no longer the one at its path (moved, deleted or replaced by
// another): the change was not made, in either file. A sibling of DatabaseError.
class LibraryMoved : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A UNIQUE constraint refused a change; a sibling of DatabaseError, never caught by it, so callers
// that expect a conflict catch only this.
class UniqueViolation : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace tonnelix
