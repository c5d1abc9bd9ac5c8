/*
 * Picks the library's folder: the program's own when portable.txt lies beside it, otherwise one
 * under the user's local application data. The program's path is needed first, so a failure to get
 * it throws before either choice is made.
 */
#include <windows.h>
// windows.h first: the shell's headers need its types.
#include <knownfolders.h>
#include <shlobj.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "os/library_folder.h"
#include "os/system_text_windows.h"

namespace tonnelix::os {

namespace {

// The program's own file, however long its path.
std::filesystem::path program_file() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0) throw std::runtime_error(windows::error_text(::GetLastError()));
        // A length equal to the buffer's size means the path was cut: 260 characters returned in a
        // buffer of 260 lead to another try with 520.
        if (length < buffer.size()) return std::filesystem::path(buffer.substr(0, length));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::filesystem::path user_library_folder() {
    const std::filesystem::path program_folder = program_file().parent_path();
    std::error_code ignored;
    if (std::filesystem::is_regular_file(program_folder / "portable.txt", ignored)) {
        return program_folder;
    }
    PWSTR local = nullptr;
    const HRESULT result =
        ::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local);
    // Owned before the check, so the shell's string is freed on the throw too; the returned path
    // holds its own copy.
    const std::unique_ptr<wchar_t, decltype(&::CoTaskMemFree)> owned(local, ::CoTaskMemFree);
    if (FAILED(result) || !local) throw std::runtime_error(windows::error_text(DWORD(result)));
    return std::filesystem::path(local) / L"Tonnelix";
}

}  // namespace tonnelix::os
