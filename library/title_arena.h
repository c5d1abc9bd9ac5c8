#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/page_buffer.h"

namespace tonnelix {

// Titles laid out as a TitleArena keeps them, ready to be appended to one in a single copy: a
// loading thread fills batches while the event loop appends the ones before.
struct TitleBatch {
    std::string text;                 // the titles' slots, one after the other
    std::string folded;               // their lower-cased forms' slots, the same sizes
    std::vector<std::uint32_t> ends;  // where each slot ends, from the batch's start

    // Adds `title` (valid UTF-8) and its lower-cased form in one slot each.
    void add(std::string_view title);
    // Adds a title whose lower-cased form is already known.
    void add(std::string_view title, std::string_view lowered);
    std::size_t size() const { return ends.size(); }
    void clear();
};

// The titles of the library in the list's order, with no allocation per title. Two texts hold
// them, each in one contiguous run of pages:
// - `text` holds row after row each title's UTF-8 bytes, `folded` its lower-cased form's
//   (lower_case, in UTF-8);
// - row i has the same slot in both, [end of row i-1, ends[i]); a slot is as long as the longer
//   of its two forms, and the shorter one is padded with bytes 0xFF, which UTF-8 never holds: a
//   form is its slot without trailing 0xFF, and no search text (always UTF-8) can match padding;
// - nothing else is in either text: `ends` ascends, its last entry is both texts' size.
// Every change keeps all three; a search scans `folded` from one end to the other in one pass.
class TitleArena {
  public:
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    // The title of `row`, in place, valid until the next change.
    std::string_view text(std::size_t row) const { return unpadded(text_.data(), row); }
    // The lower-cased form of `row`'s title, in place.
    std::string_view folded(std::size_t row) const { return unpadded(folded_.data(), row); }

    // Adds the batch's titles after the last row.
    void append(const TitleBatch& batch);
    // Adds the batch's titles at rows `at` (ascending, rows of the grown list: the batch's j-th
    // title becomes row at[j]), moving every old row at most once.
    void insert(const std::vector<std::size_t>& at, const TitleBatch& batch);
    // Removes `row`.
    void erase(std::size_t row);
    // Removes every row and gives the pages back.
    void clear();

    // The first row whose title is not below `title` in byte-wise order: where it goes when the
    // rows are in that order.
    std::size_t lower_bound(std::string_view title) const;
    // The row of `title`: found by halving when the rows are in byte-wise order, by a scan
    // otherwise.
    std::optional<std::size_t> find(std::string_view title, bool in_title_order) const;

    // Appends to `rows`, ascending, the rows among [from, size()) whose lower-cased form contains
    // `needle` (UTF-8, lower-cased already); an empty needle matches every row.
    void rows_containing(std::string_view needle, std::size_t from,
                         std::vector<std::uint32_t>& rows) const;

  private:
    std::size_t start(std::size_t row) const { return row == 0 ? 0 : ends_[row - 1]; }
    std::string_view unpadded(const char* base, std::size_t row) const;

    PageBuffer text_;
    PageBuffer folded_;
    std::vector<std::uint32_t> ends_;
};

}  // namespace tonnelix
