#include "os/pages.h"

#include <windows.h>

namespace tonnelix::os {

std::size_t page_size() {
    static const std::size_t size = [] {
        SYSTEM_INFO info{};
        ::GetSystemInfo(&info);
        return std::size_t(info.dwPageSize);
    }();
    return size;
}

void* reserve_pages(std::size_t bytes) {
    // Address space only: Windows counts committed memory against the commit limit at once, so
    // pages are committed as they are reached.
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
}

bool commit_pages(void* at, std::size_t bytes) {
    // Committing pages already committed leaves them, and their bytes, as they are.
    return ::VirtualAlloc(at, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void release_pages(void* base, std::size_t) {
    ::VirtualFree(base, 0, MEM_RELEASE);  // a release takes the whole reservation, by its base
}

}  // namespace tonnelix::os
