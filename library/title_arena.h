#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/page_buffer.h"

namespace tonnelix {

// Rows of text, one after the other in one run of pages, and where each row ends.
struct TextColumn {
    PageBuffer bytes;
    std::vector<std::uint32_t> ends;  // ascending; the last one is the size of `bytes`

    std::size_t start(std::size_t row) const { return row == 0 ? 0 : ends[row - 1]; }
    std::string_view row(std::size_t row) const {
        return {bytes.data() + start(row), ends[row] - start(row)};
    }
};

// Titles encoded as a TitleArena keeps them, ready to be appended to one in a single copy per
// column: a loading thread fills batches while the event loop appends the ones before.
struct TitleBatch {
    std::string recasing;  // what makes each title from its lower-cased form (see TitleArena)
    std::vector<std::uint32_t> recasing_ends;
    std::string folded;  // their lower-cased forms
    std::vector<std::uint32_t> folded_ends;

    // Adds `title` (valid UTF-8), lower-casing it.
    void add(std::string_view title);
    // Adds a title whose lower-cased form is known.
    void add(std::string_view title, std::string_view lowered);
    std::size_t size() const { return folded_ends.size(); }
    // The i-th title added, and its lower-cased form.
    std::string title(std::size_t i) const;
    std::string_view lowered(std::size_t i) const;
    void clear();
};

// The titles of the library in the list's order, with no allocation per title, in two arenas:
// - `folded` holds row after row each title's lower-cased form (lower_case, in UTF-8), with
//   nothing between rows, so a search scans it from one end to the other in one pass;
// - `recasing` holds row after row what makes the title from its lower-cased form: nothing when the
//   two are the same; byte 0xFF (never in UTF-8) then one bit per byte of the lower-cased form,
//   set where the title's byte is that byte with bit 0x20 flipped (A-Z, À-Þ, Α-Ω, А-Я and many
//   more capitals differ from their small letter so); otherwise the title's own bytes. A title
//   decodes to exactly the text it was added as.
// Every change keeps both arenas row for row the same titles, ends ascending, and nothing else
// in either.
class TitleArena {
  public:
    std::size_t size() const { return folded_.ends.size(); }
    bool empty() const { return size() == 0; }
    // The title of `row`.
    std::string title(std::size_t row) const;
    // The lower-cased form of `row`'s title, in place, valid until the next change.
    std::string_view folded(std::size_t row) const { return folded_.row(row); }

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
    // The row of `title`: found by halving when the rows are in byte-wise order, by a scan of the
    // lower-cased forms otherwise.
    std::optional<std::size_t> find(std::string_view title, bool in_title_order) const;

    // Appends to `rows`, ascending, the rows among [from, size()) whose lower-cased form contains
    // `needle` (UTF-8, lower-cased already); an empty needle matches every row.
    void rows_containing(std::string_view needle, std::size_t from,
                         std::vector<std::uint32_t>& rows) const;

  private:
    TextColumn recasing_;
    TextColumn folded_;
};

}  // namespace tonnelix
