#include "os/shared_library.h"

#include <windows.h>

namespace tonnelix::os {

SharedLibrary::SharedLibrary(const std::string& name, const std::string& major) {
    // The name is ASCII (FFmpeg's own); the program's folder is searched first, where the
    // installer puts the DLLs. No box when it is missing: the caller does without.
    const std::wstring file(name.begin(), name.end());
    const std::wstring version(major.begin(), major.end());
    const UINT previous = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    handle_ = ::LoadLibraryW((file + L"-" + version + L".dll").c_str());
    ::SetErrorMode(previous);
}

void* SharedLibrary::symbol(const char* symbol) const {
    if (!handle_) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), symbol));
}

}  // namespace tonnelix::os
