#include "library/page_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <utility>

namespace tonnelix {

namespace {

constexpr std::size_t kPage = 4096;
// Mapped room grows by at least this much, so that appending titles one chunk at a time does not
// remap at each chunk.
constexpr std::size_t kLeastGrowth = std::size_t(1) << 20;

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
    // Half as much again as asked: a run of appends remaps a logarithmic number of times.
    std::size_t wanted = size + std::max(size / 2, kLeastGrowth);
    if (wanted < size) throw std::bad_alloc();
    wanted = (wanted + kPage - 1) / kPage * kPage;
    void* pages = capacity_ == 0 ? ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                 : ::mremap(data_, capacity_, wanted, MREMAP_MAYMOVE);
    if (pages == MAP_FAILED) throw std::bad_alloc();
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
