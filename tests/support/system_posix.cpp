#include "support/system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace tonnelix::test_support {

bool runs_as_root() {
    return ::geteuid() == 0;
}

bool make_fifo(const std::string& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}

}  // namespace tonnelix::test_support
