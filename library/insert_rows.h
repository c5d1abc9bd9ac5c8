#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace tonnelix {

// Makes room in `rows` for `size` rows and half as many again: room not yet used costs no memory,
// and an import then grows the rows in place instead of moving 100,000 of them into fresh pages.
template <typename Row>
void reserve_with_room(std::vector<Row>& rows, std::size_t size) {
    rows.reserve(size + size / 2);
}

// Grows `rows` by one row per entry of `at` (ascending positions in the grown vector), the new row
// at `at[j]` being `make(j)`; each old row is moved once, from the back, and none is copied, so
// adding a few rows to 100,000 costs their moves and no fresh vector.
template <typename Row, typename Make>
void insert_rows(std::vector<Row>& rows, const std::vector<std::size_t>& at, Make&& make) {
    std::size_t old = rows.size();
    rows.resize(old + at.size());
    std::size_t out = rows.size();
    for (std::size_t j = at.size(); j-- > 0;) {
        while (out > at[j] + 1) rows[--out] = std::move(rows[--old]);
        rows[--out] = make(j);
    }
}

}  // namespace tonnelix
