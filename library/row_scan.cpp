#include "library/row_scan.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tonnelix {

namespace {

// Where a scan stands: the byte it looks at next and the row that byte is in.
struct Scan {
    const char* text;
    const std::vector<std::uint32_t>& ends;
    std::string_view needle;
    std::vector<std::uint32_t>& rows;
    std::size_t at;
    std::size_t row;
    std::size_t to;   // the row after the last one scanned
    std::size_t end;  // where that row ends

    // A match of the needle at `found`: counted for its row when it ends inside it, and the scan
    // goes on after that row (one match a row is enough); false when the scan is over.
    bool matched(std::size_t found) {
        while (ends[row] <= found) ++row;  // matches only move forward: one pass over the ends
        if (found + needle.size() > ends[row]) {
            at = found + 1;  // it ran into the next row
            return true;
        }
        rows.push_back(std::uint32_t(row));
        at = ends[row];
        return ++row < to;
    }

    // What is left after the blocks, or all of it where there are none.
    void finish() {
        while (at < end) {
            // The standard's search, not memmem: the C library of every platform has it.
            const std::size_t hit = std::string_view(text + at, end - at).find(needle);
            if (hit == std::string_view::npos || !matched(at + hit)) return;
        }
    }
};

#if defined(__x86_64__)

// 32 positions at a time: a position is looked at closer only when the needle's first, second and
// last bytes are all where they would be, so a rare needle costs two loads and compares per block,
// and a common one a few more per row it finds.
__attribute__((target("avx2"))) void scan_avx2(Scan& scan) {
    constexpr std::size_t kWidth = 32;
    const __m256i first = _mm256_set1_epi8(scan.needle.front());
    const __m256i last = _mm256_set1_epi8(scan.needle.back());
    const __m256i second = _mm256_set1_epi8(scan.needle.size() > 2 ? scan.needle[1] : 0);
    const std::size_t n = scan.needle.size(), end = scan.end;
    const char* text = scan.text;
    while (scan.at + n - 1 + kWidth <= end) {
        const std::size_t base = scan.at;
        const __m256i at_first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + base));
        const __m256i at_last =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + base + n - 1));
        __m256i both =
            _mm256_and_si256(_mm256_cmpeq_epi8(at_first, first), _mm256_cmpeq_epi8(at_last, last));
        if (n > 2) {  // the second byte too: common pairs of first and last bytes are many
            const __m256i at_second =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + base + 1));
            both = _mm256_and_si256(both, _mm256_cmpeq_epi8(at_second, second));
        }
        auto mask = std::uint32_t(_mm256_movemask_epi8(both));
        bool moved = false;
        while (mask != 0) {
            const std::size_t found = base + std::size_t(__builtin_ctz(mask));
            mask &= mask - 1;
            if (n > 3 && std::memcmp(text + found + 2, scan.needle.data() + 2, n - 3) != 0)
                continue;
            if (!scan.matched(found)) return;
            if (scan.at != found + 1) {  // on to the next row, past this block's other bits
                moved = true;
                break;
            }
        }
        if (!moved) scan.at = base + kWidth;
    }
    scan.finish();
}

#endif

}  // namespace

void scan_rows(const char* text, const std::vector<std::uint32_t>& ends, std::size_t from,
               std::size_t to, std::string_view needle, std::vector<std::uint32_t>& rows) {
    if (from >= to || needle.empty()) return;
    Scan scan{text, ends, needle, rows, from == 0 ? 0 : ends[from - 1], from, to, ends[to - 1]};
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        scan_avx2(scan);
        return;
    }
    scan.finish();
#else
    scan.finish();
#endif
}

}  // namespace tonnelix
