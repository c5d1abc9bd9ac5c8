#include "library/title_arena.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "library/titles.h"

namespace tonnelix {

namespace {

constexpr char kPad = char(0xFF);

// The size both texts reach once `more` bytes are added, refused past what an end can say.
std::uint32_t grown(std::size_t size, std::size_t more) {
    if (more > std::numeric_limits<std::uint32_t>::max() - size) {
        throw std::length_error("les titres de la bibliothèque dépassent 4 Gio");
    }
    return std::uint32_t(size + more);
}

}  // namespace

void TitleBatch::add(std::string_view title) {
    const std::size_t at = folded.size();
    append_lower_case(folded, title);
    const std::size_t lowered = folded.size() - at;
    text.append(title);
    // The shorter form padded to the longer one's length.
    const std::size_t slot = std::max(title.size(), lowered);
    text.append(slot - title.size(), kPad);
    folded.append(slot - lowered, kPad);
    ends.push_back(grown(ends.empty() ? 0 : ends.back(), slot));
}

void TitleBatch::add(std::string_view title, std::string_view lowered) {
    const std::size_t slot = std::max(title.size(), lowered.size());
    text.append(title);
    text.append(slot - title.size(), kPad);
    folded.append(lowered);
    folded.append(slot - lowered.size(), kPad);
    ends.push_back(grown(ends.empty() ? 0 : ends.back(), slot));
}

void TitleBatch::clear() {
    text.clear();
    folded.clear();
    ends.clear();
}

std::string_view TitleArena::unpadded(const char* base, std::size_t row) const {
    std::size_t begin = start(row), end = ends_[row];
    while (end > begin && base[end - 1] == kPad) --end;
    return {base + begin, end - begin};
}

void TitleArena::append(const TitleBatch& batch) {
    if (batch.ends.empty()) return;
    const std::size_t base = text_.size();
    grown(base, batch.text.size());
    ends_.reserve(ends_.size() + batch.ends.size());
    text_.append(batch.text.data(), batch.text.size());
    folded_.append(batch.folded.data(), batch.folded.size());
    for (std::uint32_t end : batch.ends) ends_.push_back(std::uint32_t(base + end));
}

void TitleArena::insert(const std::vector<std::size_t>& at, const TitleBatch& batch) {
    if (at.empty()) return;
    const std::size_t old_rows = ends_.size(), old_bytes = text_.size();
    const std::size_t new_bytes = batch.text.size();
    grown(old_bytes, new_bytes);
    text_.resize(old_bytes + new_bytes);
    folded_.resize(old_bytes + new_bytes);
    ends_.resize(old_rows + at.size());
    // From the back: the old rows after new row j move up by the bytes of new rows 0..j, in one
    // block per gap between new rows; each block's place is free by the time it is moved.
    std::size_t block_end = old_rows;  // old rows [first, block_end) move next
    for (std::size_t j = at.size(); j-- > 0;) {
        const std::size_t first = at[j] - j;
        const std::size_t shift = batch.ends[j];  // bytes of new rows 0..j
        const std::size_t from = first == 0 ? 0 : ends_[first - 1];
        const std::size_t to = block_end == 0 ? 0 : ends_[block_end - 1];
        std::memmove(text_.data() + from + shift, text_.data() + from, to - from);
        std::memmove(folded_.data() + from + shift, folded_.data() + from, to - from);
        for (std::size_t r = block_end; r-- > first;)
            ends_[r + j + 1] = std::uint32_t(ends_[r] + shift);
        const std::size_t slot_start = j == 0 ? 0 : batch.ends[j - 1];
        const std::size_t slot = shift - slot_start;
        std::memcpy(text_.data() + from + slot_start, batch.text.data() + slot_start, slot);
        std::memcpy(folded_.data() + from + slot_start, batch.folded.data() + slot_start, slot);
        ends_[at[j]] = std::uint32_t(from + shift);
        block_end = first;
    }
}

void TitleArena::erase(std::size_t row) {
    const std::size_t begin = start(row), end = ends_[row], size = text_.size();
    std::memmove(text_.data() + begin, text_.data() + end, size - end);
    std::memmove(folded_.data() + begin, folded_.data() + end, size - end);
    text_.resize(size - (end - begin));
    folded_.resize(size - (end - begin));
    ends_.erase(ends_.begin() + std::ptrdiff_t(row));
    const auto gone = std::uint32_t(end - begin);
    for (std::size_t r = row; r < ends_.size(); ++r) ends_[r] -= gone;
}

void TitleArena::clear() {
    text_.clear();
    folded_.clear();
    ends_ = {};
}

std::size_t TitleArena::lower_bound(std::string_view title) const {
    std::size_t low = 0, high = size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (text(mid) < title) {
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
        if (row < size() && text(row) == title) return row;
        return std::nullopt;
    }
    for (std::size_t row = 0; row < size(); ++row) {
        if (ends_[row] - start(row) >= title.size() && text(row) == title) return row;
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
    const char* base = folded_.data();
    std::size_t at = start(from), row = from;
    const std::size_t end = ends_.back();
    while (at < end) {
        const void* hit = ::memmem(base + at, end - at, needle.data(), needle.size());
        if (!hit) break;
        const std::size_t found = std::size_t(static_cast<const char*>(hit) - base);
        while (ends_[row] <= found) ++row;  // hits only move forward: one pass over the ends
        if (found + needle.size() <= ends_[row]) {
            rows.push_back(std::uint32_t(row));
            at = ends_[row];  // one hit per row is enough
            ++row;
        } else {
            at = found + 1;  // it ran into the next row's slot
        }
        if (row >= size()) break;
    }
}

}  // namespace tonnelix
