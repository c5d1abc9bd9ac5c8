#include "support/system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace tonnelix::test_support {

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

std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}

}  // namespace tonnelix::test_support
