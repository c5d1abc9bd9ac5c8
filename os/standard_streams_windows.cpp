#include <windows.h>

#include <cstdio>
#include <system_error>

#include "os/standard_streams.h"

namespace tonnelix::os {

namespace {

// True when standard output leads where someone may read it: a console, a file or a pipe that
// the starter gave. Not so with none (a start from Explorer or the Start menu) or a device that
// is no console (NUL).
bool has_output() {
    const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (!handle || handle == INVALID_HANDLE_VALUE) return false;
    const DWORD type = ::GetFileType(handle);
    if (type == FILE_TYPE_UNKNOWN) return false;
    DWORD mode = 0;
    return type != FILE_TYPE_CHAR || ::GetConsoleMode(handle, &mode);
}

}  // namespace

void answer_on_starting_console() {
    if (has_output() || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    ::_wfreopen(L"CONOUT$", L"w", stdout);
    ::_wfreopen(L"CONOUT$", L"w", stderr);
}

void log_when_unseen(const std::filesystem::path& file, std::uintmax_t limit_bytes) {
    if (has_output()) return;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error && size > limit_bytes) {
        std::filesystem::path older = file;
        older += L".1";
        std::filesystem::rename(file, older, error);
    }
    // Wide: the library folder's path may hold any letter.
    if (!::_wfreopen(file.c_str(), L"a", stdout)) return;
    ::_wfreopen(file.c_str(), L"a", stderr);
}

}  // namespace tonnelix::os
