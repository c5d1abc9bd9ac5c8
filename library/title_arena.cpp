#include "library/title_arena.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

#include "library/row_scan.h"
#include "library/titles.h"

namespace tonnelix {

namespace {

constexpr char kCaseBits = char(0xFF);
// Below this many rows a search is quicker than starting a thread for half of it.
constexpr std::size_t kRowsForTwoThreads = 100000;
constexpr char kFlip = 0x20;

// The end a row reaches once `more` bytes are added, refused past what an end can say.
std::uint32_t grown(std::size_t size, std::size_t more) {
    if (more > std::numeric_limits<std::uint32_t>::max() - size) {
        throw std::length_error("les titres de la bibliothèque dépassent 4 Gio");
    }
    return std::uint32_t(size + more);
}

// Appends what makes `title` from `lowered`: nothing, the case bits, or the title itself.
void encode(std::string& out, std::string_view title, std::string_view lowered) {
    if (title == lowered) return;
    if (title.size() == lowered.size()) {
        const std::size_t at = out.size(), size = title.size();
        out.push_back(kCaseBits);
        out.append((size + 7) / 8, '\0');
        bool flips_only = true;
        std::size_t i = 0;
        // A word at a time: where the bytes differ by the flip alone, one bit per byte gathered
        // into one byte (each byte's bit lands on its own place in the top byte of the product).
        constexpr std::uint64_t kEach = 0x0101010101010101u;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t a, b;
            std::memcpy(&a, title.data() + i, 8);
            std::memcpy(&b, lowered.data() + i, 8);
            const std::uint64_t differ = a ^ b;
            if (differ & ~(kEach * kFlip)) {
                flips_only = false;
                break;
            }
            out[at + 1 + i / 8] = char(((differ >> 5) & kEach) * 0x0102040810204080u >> 56);
        }
        for (; flips_only && i < size; ++i) {
            if (title[i] == lowered[i]) continue;
            flips_only = title[i] == char(lowered[i] ^ kFlip);
            out[at + 1 + i / 8] = char(out[at + 1 + i / 8] | (1 << (i % 8)));
        }
        if (flips_only) return;
        out.resize(at);
    }
    out.append(title);
}

std::string decode(std::string_view code, std::string_view lowered) {
    if (code.empty()) return std::string(lowered);
    if (code.front() != kCaseBits) return std::string(code);
    std::string title(lowered);
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (code[1 + i / 8] & (1 << (i % 8))) title[i] = char(title[i] ^ kFlip);
    }
    return title;
}

void append_rows(TextColumn& column, const std::string& bytes,
                 const std::vector<std::uint32_t>& ends) {
    const std::size_t base = column.bytes.size();
    grown(base, bytes.size());
    column.bytes.append(bytes.data(), bytes.size());
    for (std::uint32_t end : ends) column.ends.push_back(std::uint32_t(base + end));
}

// Puts the batch's rows at rows `at` of the grown column. From the back: the old rows after new
// row j move up by the bytes of new rows 0..j, one block per gap between new rows, each into
// room already freed.
void insert_rows(TextColumn& column, const std::vector<std::size_t>& at, const std::string& bytes,
                 const std::vector<std::uint32_t>& ends) {
    const std::size_t old_rows = column.ends.size(), old_bytes = column.bytes.size();
    grown(old_bytes, bytes.size());
    column.bytes.resize(old_bytes + bytes.size());
    column.ends.resize(old_rows + at.size());
    char* data = column.bytes.data();
    std::vector<std::uint32_t>& end_of = column.ends;
    std::size_t block_end = old_rows;  // old rows [first, block_end) move next
    for (std::size_t j = at.size(); j-- > 0;) {
        const std::size_t first = at[j] - j;
        const std::size_t shift = ends[j];  // bytes of new rows 0..j
        const std::size_t from = first == 0 ? 0 : end_of[first - 1];
        const std::size_t to = block_end == 0 ? 0 : end_of[block_end - 1];
        // A column may hold no byte at all (titles that are their own lower-cased forms): the
        // copies are skipped when empty, as the C library wants a real address even for nothing.
        if (to > from) std::memmove(data + from + shift, data + from, to - from);
        for (std::size_t r = block_end; r-- > first;)
            end_of[r + j + 1] = std::uint32_t(end_of[r] + shift);
        const std::size_t row_start = j == 0 ? 0 : ends[j - 1];
        if (shift > row_start)
            std::memcpy(data + from + row_start, bytes.data() + row_start, shift - row_start);
        end_of[at[j]] = std::uint32_t(from + shift);
        block_end = first;
    }
}

void erase_row(TextColumn& column, std::size_t row) {
    const std::size_t begin = column.start(row), end = column.ends[row];
    const std::size_t size = column.bytes.size();
    if (size > end)
        std::memmove(column.bytes.data() + begin, column.bytes.data() + end, size - end);
    column.bytes.resize(size - (end - begin));
    column.ends.erase(column.ends.begin() + std::ptrdiff_t(row));
    const auto gone = std::uint32_t(end - begin);
    for (std::size_t r = row; r < column.ends.size(); ++r) column.ends[r] -= gone;
}

}  // namespace

void TitleBatch::add(std::string_view title) {
    const std::size_t at = folded.size();
    append_lower_case(folded, title);
    folded_ends.push_back(grown(0, folded.size()));
    encode(recasing, title, std::string_view(folded).substr(at));
    recasing_ends.push_back(grown(0, recasing.size()));
}

void TitleBatch::add(std::string_view title, std::string_view lowered) {
    folded.append(lowered);
    folded_ends.push_back(grown(0, folded.size()));
    encode(recasing, title, lowered);
    recasing_ends.push_back(grown(0, recasing.size()));
}

std::string_view TitleBatch::lowered(std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : folded_ends[i - 1];
    return std::string_view(folded).substr(start, folded_ends[i] - start);
}

std::string TitleBatch::title(std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : recasing_ends[i - 1];
    return decode(std::string_view(recasing).substr(start, recasing_ends[i] - start), lowered(i));
}

void TitleBatch::clear() {
    recasing.clear();
    recasing_ends.clear();
    folded.clear();
    folded_ends.clear();
}

std::string TitleArena::title(std::size_t row) const {
    return decode(recasing_.row(row), folded_.row(row));
}

void TitleArena::append(const TitleBatch& batch) {
    append_rows(recasing_, batch.recasing, batch.recasing_ends);
    append_rows(folded_, batch.folded, batch.folded_ends);
}

void TitleArena::insert(const std::vector<std::size_t>& at, const TitleBatch& batch) {
    if (at.empty()) return;
    insert_rows(recasing_, at, batch.recasing, batch.recasing_ends);
    insert_rows(folded_, at, batch.folded, batch.folded_ends);
}

void TitleArena::erase(std::size_t row) {
    erase_row(recasing_, row);
    erase_row(folded_, row);
}

void TitleArena::clear() {
    for (TextColumn* column : {&recasing_, &folded_}) {
        column->bytes.clear();
        column->ends = {};
    }
}

std::size_t TitleArena::lower_bound(std::string_view title) const {
    std::size_t low = 0, high = size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (this->title(mid) < title) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

std::optional<std::size_t> TitleArena::find(std::string_view title, bool in_title_order) const {
    if (in_title_order) {
        const std::size_t row = lower_bound(title);
        if (row < size() && this->title(row) == title) return row;
        return std::nullopt;
    }
    std::string lowered;
    append_lower_case(lowered, title);
    for (std::size_t row = 0; row < size(); ++row) {
        if (folded(row) == lowered && this->title(row) == title) return row;
    }
    return std::nullopt;
}

void TitleArena::rows_containing(std::string_view needle, std::size_t from,
                                 std::vector<std::uint32_t>& rows) const {
    if (from >= size()) return;
    if (needle.empty()) {
        for (std::size_t row = from; row < size(); ++row) rows.push_back(std::uint32_t(row));
        return;
    }
    const char* text = folded_.bytes.data();
    const std::size_t to = size();
    if (to - from < kRowsForTwoThreads) {
        scan_rows(text, folded_.ends, from, to, needle, rows);
        return;
    }
    // The second half on a thread of its own: a keystroke in a million titles is then answered in
    // half the time on a machine with two cores.
    const std::size_t middle = from + (to - from) / 2;
    std::vector<std::uint32_t> later;
    std::thread second([&] { scan_rows(text, folded_.ends, middle, to, needle, later); });
    scan_rows(text, folded_.ends, from, middle, needle, rows);
    second.join();
    rows.insert(rows.end(), later.begin(), later.end());
}

}  // namespace tonnelix
