#include "library/page_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "os/pages.h"

namespace tonnelix {

namespace {

// Address space taken at the first byte, though no memory: the titles of a library of millions
// of songs fit without the bytes ever moving.
constexpr std::size_t kRoom = std::size_t(1) << 30;

std::size_t whole_pages(std::size_t bytes) {
    const std::size_t page = os::page_size();
    return (bytes + page - 1) / page * page;
}

}  // namespace

PageBuffer::~PageBuffer() {
    clear();
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      committed_(std::exchange(other.committed_, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
    if (this == &other) return *this;
    clear();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    committed_ = std::exchange(other.committed_, 0);
    return *this;
}

void PageBuffer::resize(std::size_t size) {
    if (size <= capacity_) {
        // Memory behind the pages as they come into use, where the system does not do so itself;
        // twice as much each time, so a million appends ask the system a few dozen times.
        if (size > committed_) {
            const std::size_t wanted =
                std::min(whole_pages(std::max(size, 2 * committed_)), capacity_);
            if (!os::commit_pages(data_ + committed_, wanted - committed_)) throw std::bad_alloc();
            committed_ = wanted;
        }
        size_ = size;
        return;
    }
    if (size > std::numeric_limits<std::size_t>::max() / 4) throw std::bad_alloc();
    // Moved to new pages only past the room first taken, or where a system that counts address
    // space refused so much: remapped pages are slow to touch again in some virtual machines,
    // and a copy touches only what is in use.
    std::size_t wanted = whole_pages(std::max(kRoom, size * 2));
    void* pages = os::reserve_pages(wanted);
    if (!pages) {
        wanted = whole_pages(size + size / 2);
        pages = os::reserve_pages(wanted);
    }
    if (!pages) throw std::bad_alloc();
    const std::size_t used = whole_pages(size);
    if (!os::commit_pages(pages, used)) {
        os::release_pages(pages, wanted);
        throw std::bad_alloc();
    }
    if (data_) {
        std::memcpy(pages, data_, size_);
        os::release_pages(data_, capacity_);
    }
    data_ = static_cast<char*>(pages);
    capacity_ = wanted;
    committed_ = used;
    size_ = size;
}

void PageBuffer::clear() {
    if (data_) os::release_pages(data_, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
    committed_ = 0;
}

}  // namespace tonnelix
