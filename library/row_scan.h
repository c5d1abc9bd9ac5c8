#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tonnelix {

// Appends to `rows`, ascending, every row r in [from, to) whose bytes
// [r == 0 ? 0 : ends[r - 1], ends[r]) of `text` contain `needle` (not empty), scanning `text`
// once, from the start of row `from` to the end of row `to` - 1. `ends` ascends; `to` is at most
// its size.
void scan_rows(const char* text, const std::vector<std::uint32_t>& ends, std::size_t from,
               std::size_t to, std::string_view needle, std::vector<std::uint32_t>& rows);

}  // namespace tonnelix
