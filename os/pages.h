#pragma once

#include <cstddef>

namespace tonnelix::os {

// The size of a page of memory, the unit every call below works in.
std::size_t page_size();

// Takes `bytes` of address space (a whole number of pages) without memory behind it yet; null
// when the system refuses that much.
void* reserve_pages(std::size_t bytes);

// Makes the `bytes` from `at` (inside one reservation, page-aligned) readable and writable;
// false when no memory can be had. Pages already usable stay as they are.
bool commit_pages(void* at, std::size_t bytes);

// Gives a whole reservation back, with whatever memory was behind it.
void release_pages(void* base, std::size_t bytes);

}  // namespace tonnelix::os
