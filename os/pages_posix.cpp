#include "os/pages.h"

#include <sys/mman.h>
#include <unistd.h>

namespace tonnelix::os {

std::size_t page_size() {
    static const std::size_t size = std::size_t(::sysconf(_SC_PAGESIZE));
    return size;
}

void* reserve_pages(std::size_t bytes) {
    // Readable and writable at once, with no memory behind a page until it is first written:
    // Linux commits as it goes, so commit_pages has nothing to do.
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
}

bool commit_pages(void*, std::size_t) {
    return true;
}

void release_pages(void* base, std::size_t bytes) {
    ::munmap(base, bytes);
}

}  // namespace tonnelix::os
