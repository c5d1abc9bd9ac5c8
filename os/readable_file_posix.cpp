/*
 * Reads regular files through a POSIX descriptor that the constructor opens, checks and stores,
 * and the destructor closes. read() and seek() share the descriptor's offset, while read_at()
 * leaves it alone. Failures are thrown with the strerror text, except in seek(), which returns -1.
 */
#include "os/readable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tonnelix::os {

namespace {

constexpr const char* kNotRegular = "ce n'est pas un fichier ordinaire";

}  // namespace

std::optional<std::string> not_a_regular_file(const std::filesystem::path& path) {
    struct stat info {};
    // stat follows symbolic links: a link to a regular file passes, a dangling one gives the
    // system's reason.
    if (::stat(path.c_str(), &info) != 0) return std::string(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return std::string(kNotRegular);
    return std::nullopt;
}

ReadableFile::ReadableFile(const std::filesystem::path& path) {
    // Non-blocking, so a FIFO put at the path since it was checked cannot hold the open; the
    // descriptor's own type is asked once it is open, so nothing can swap in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, since close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        throw std::runtime_error(std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw std::runtime_error(kNotRegular);
    }
    // Stored only after the checks: a constructor that throws runs no destructor, hence the
    // explicit closes above.
    handle_ = fd;
}

ReadableFile::~ReadableFile() {
    ::close(int(handle_));
}

std::size_t ReadableFile::read(char* out, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(int(handle_), out, size);
        if (got >= 0) return std::size_t(got);
        // EINTR means a signal came before any byte was read, so the same read is simply tried
        // again.
        if (errno != EINTR) throw std::runtime_error(std::strerror(errno));
    }
}

std::int64_t ReadableFile::seek(std::int64_t offset, From from) {
    const int whence = from == From::start ? SEEK_SET : from == From::current ? SEEK_CUR : SEEK_END;
    return ::lseek(int(handle_), off_t(offset), whence);
}

std::size_t ReadableFile::read_at(std::int64_t offset, char* out, std::size_t size) {
    for (;;) {
        // pread takes its own offset, so a retry after EINTR starts at the same place.
        const ssize_t got = ::pread(int(handle_), out, size, off_t(offset));
        if (got >= 0) return std::size_t(got);
        if (errno != EINTR) throw std::runtime_error(std::strerror(errno));
    }
}

std::int64_t ReadableFile::size() {
    struct stat info {};
    if (::fstat(int(handle_), &info) != 0) throw std::runtime_error(std::strerror(errno));
    return std::int64_t(info.st_size);
}

}  // namespace tonnelix::os
