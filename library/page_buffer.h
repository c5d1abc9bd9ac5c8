#pragma once

#include <cstddef>
#include <cstring>

namespace tonnelix {

// Bytes in pages of their own, with a gigabyte of address space taken at once: growing up to it
// never moves or copies the bytes, so a buffer of 50 MB grows without a second one beside it, and
// room not yet written costs no memory.
class PageBuffer {
  public:
    PageBuffer() = default;
    ~PageBuffer();
    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

    // Makes the size `size`; new bytes are unspecified. Throws std::bad_alloc when no pages can
    // be had, changing nothing.
    void resize(std::size_t size);
    // Adds `length` bytes from `bytes` at the end.
    void append(const char* bytes, std::size_t length) {
        const std::size_t at = size_;
        resize(size_ + length);
        if (length > 0) std::memcpy(data_ + at, bytes, length);
    }
    // Gives every page back.
    void clear();

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;   // bytes of address space taken, a whole number of pages
    std::size_t committed_ = 0;  // of those, the bytes with memory behind them
};

}  // namespace tonnelix
