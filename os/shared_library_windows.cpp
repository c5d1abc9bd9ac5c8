#include "os/shared_library.h"

#include <windows.h>

namespace tonnelix::os {

namespace {

constexpr DWORD kTrustedFolders =
    LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

}  // namespace

void load_libraries_from_trusted_folders() {
    ::SetDefaultDllDirectories(kTrustedFolders);
    // SearchPath, which some libraries use to find a file to load, skips the working folder too.
    ::SetSearchPathMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
}

SharedLibrary::SharedLibrary(const std::string& name, const std::string& major) {
    // The name is ASCII (FFmpeg's own); only the program's folder, where the installer puts the
    // DLLs, and the system's are searched, whatever the process's own search order. No box when
    // it is missing: the caller does without.
    const std::wstring file(name.begin(), name.end());
    const std::wstring version(major.begin(), major.end());
    const UINT previous = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    handle_ = ::LoadLibraryExW((file + L"-" + version + L".dll").c_str(), nullptr, kTrustedFolders);
    ::SetErrorMode(previous);
}

void* SharedLibrary::symbol(const char* symbol) const {
    if (!handle_) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), symbol));
}

}  // namespace tonnelix::os
