#include "support/system.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <vector>

namespace tonnelix::test_support {

bool could_serve_beside(const std::string& channel) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The abstract namespace: a name that begins with a zero byte.
    std::memcpy(address.sun_path + 1, channel.data(),
                std::min(channel.size(), sizeof address.sun_path - 1));
    const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + channel.size());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0;
    ::close(fd);
    return bound;
}

bool session_end_is_a_message() {
    return false;
}

bool deliver_session_end() {
    return false;
}

bool runs_as_root() {
    return ::geteuid() == 0;
}

bool writes_through_read_only_marks() {
    return false;  // root does, but then the tests run the program as another user
}

bool make_fifo(const std::string& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

void link_to_folder(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::filesystem::create_directory_symlink(target, link);
}

void link_to_file(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::filesystem::create_symlink(target, link);
}

void remove_tree(const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
}

bool drop_from_memory(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool dropped = ::fsync(fd) == 0 && ::fstat(fd, &info) == 0 && info.st_size > 0 &&
                   ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    // Asked page by page, of a mapping that reads nothing: only forgotten pages count.
    void* map = dropped ? ::mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_SHARED, fd, 0)
                        : MAP_FAILED;
    if (map != MAP_FAILED) {
        const long page = ::sysconf(_SC_PAGESIZE);
        std::vector<unsigned char> in_memory(std::size_t((info.st_size + page - 1) / page));
        dropped = ::mincore(map, std::size_t(info.st_size), in_memory.data()) == 0 &&
                  (in_memory[0] & 1) == 0;
        ::munmap(map, std::size_t(info.st_size));
    } else {
        dropped = false;
    }
    ::close(fd);
    return dropped;
}

std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}

}  // namespace tonnelix::test_support
