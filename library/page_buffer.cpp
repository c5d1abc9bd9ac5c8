#include "library/page_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace tonnelix {

namespace {

constexpr std::size_t kPage = 4096;
// Address space taken at the first byte, though no memory: the titles of a library of millions
// of songs fit without the bytes ever moving.
constexpr std::size_t kRoom = std::size_t(1) << 30;

std::size_t whole_pages(std::size_t bytes) {
    return (bytes + kPage - 1) / kPage * kPage;
}

void* map_pages(std::size_t bytes) {
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
}

}  // namespace

PageBuffer::~PageBuffer() {
    clear();
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
    if (this == &other) return *this;
    clear();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
}

void PageBuffer::resize(std::size_t size) {
    if (size <= capacity_) {
        size_ = size;
        return;
    }
    if (size > std::numeric_limits<std::size_t>::max() / 4) throw std::bad_alloc();
    // Moved to new pages only past the room first taken, or where a system that counts address
    // space refused so much: remapped pages are slow to touch again in some virtual machines,
    // and a copy touches only what is in use.
    std::size_t wanted = whole_pages(std::max(kRoom, size * 2));
    void* pages = map_pages(wanted);
    if (!pages) {
        wanted = whole_pages(size + size / 2);
        pages = map_pages(wanted);
    }
    if (!pages) throw std::bad_alloc();
    if (data_) {
        std::memcpy(pages, data_, size_);
        ::munmap(data_, capacity_);
    }
    data_ = static_cast<char*>(pages);
    capacity_ = wanted;
    size_ = size;
}

void PageBuffer::clear() {
    if (data_) ::munmap(data_, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

}  // namespace tonnelix
