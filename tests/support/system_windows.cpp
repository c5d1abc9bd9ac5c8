#include "support/system.h"

#include <windows.h>
// after windows.h, whose types it uses
#include <psapi.h>

#include <fstream>
#include <string>
#include <system_error>

namespace tonnelix::test_support {

bool runs_as_root() {
    return false;
}

bool writes_through_read_only_marks() {
    if (!::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) return false;
    // The Linux process that Wine runs this one in, as its own kernel tells it.
    std::ifstream status("Z:/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Uid:", 0) == 0) return std::stoi(line.substr(4)) == 0;
    }
    return false;
}

bool make_fifo(const std::string&) {
    return false;
}

namespace {

void make_link(std::filesystem::path target, const std::filesystem::path& link, DWORD kind) {
    // Unprivileged: Windows 10 in developer mode, and Wine, make links for any user.
    const DWORD flags = kind | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (!::CreateSymbolicLinkW(link.c_str(), target.make_preferred().c_str(), flags)) {
        throw std::filesystem::filesystem_error(
            "CreateSymbolicLinkW", target, link,
            std::error_code(int(::GetLastError()), std::system_category()));
    }
}

}  // namespace

void link_to_folder(const std::filesystem::path& target, const std::filesystem::path& link) {
    make_link(target, link, SYMBOLIC_LINK_FLAG_DIRECTORY);
}

void link_to_file(const std::filesystem::path& target, const std::filesystem::path& link) {
    make_link(target, link, 0);
}

std::size_t resident_bytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.WorkingSetSize;
}

}  // namespace tonnelix::test_support
