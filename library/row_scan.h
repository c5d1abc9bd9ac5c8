#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tonnelix {

// Appends to `rows`, ascending, every row r in [from, ends.size()) whose bytes
// [r == 0 ? 0 : ends[r - 1], ends[r]) of `text` contain `needle` (not empty), scanning `text`
// once, from the start of row `from` to its end. `ends` ascends and its last entry is the size of
// `text`.
void scan_rows(const char* text, const std::vector<std::uint32_t>& ends, std::size_t from,
               std::string_view needle, std::vector<std::uint32_t>& rows);

}  // namespace tonnelix
