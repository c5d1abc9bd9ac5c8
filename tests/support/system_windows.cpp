#include "support/system.h"

#include <windows.h>
// after windows.h, whose types it uses
#include <psapi.h>

namespace tonnelix::test_support {

bool runs_as_root() {
    return false;
}

bool make_fifo(const std::string&) {
    return false;
}

std::size_t resident_bytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.WorkingSetSize;
}

}  // namespace tonnelix::test_support
