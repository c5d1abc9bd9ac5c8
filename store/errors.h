#pragma once

#include <stdexcept>
#include <string>

namespace tonnelix {

// Any database failure other than a uniqueness violation.
class DatabaseError : public std::runtime_error {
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
