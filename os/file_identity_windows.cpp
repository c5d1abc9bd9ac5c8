#include "os/file_identity.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "os/system_text_windows.h"

namespace tonnelix::os {

namespace {

// Owns a handle from CreateFileW.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

// Opens what `path` names to ask about it, never to read or write it; links and junctions are
// followed, and folders open too (backup semantics). Shares everything, so a file another
// program has open still answers.
Handle open_to_ask(const std::filesystem::path& path, DWORD access) {
    return Handle(::CreateFileW(windows::system_path(path).c_str(), access,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The host's own name for a Windows path under Wine, or empty.
std::string unix_name_under_wine(const std::filesystem::path& path) {
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    static const auto to_unix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!to_unix) return {};
    char* name = to_unix(path.c_str());
    if (!name) return {};
    std::string out(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return out;
}

}  // namespace

std::optional<FileIdentity> identity_of(const std::filesystem::path& path) {
    // The C library's stat has no inode on Windows (always 0): the volume's serial and the
    // file's id are what name a file there. ReFS's ids take 128 bits, and its 64-bit file index
    // may name two files alike; FAT and some network shares answer only the older call.
    const Handle handle = open_to_ask(path, 0);
    if (!handle.valid()) return std::nullopt;
    FILE_ID_INFO id{};
    if (::GetFileInformationByHandleEx(handle.get(), FileIdInfo, &id, sizeof id)) {
        std::array<std::uint64_t, 2> halves{};  // the low half first, as NTFS's index sits
        static_assert(sizeof halves == sizeof id.FileId.Identifier);
        std::memcpy(halves.data(), id.FileId.Identifier, sizeof halves);
        return FileIdentity(id.VolumeSerialNumber, halves[0], halves[1]);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.get(), &info)) return std::nullopt;
    const std::uint64_t index = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return FileIdentity(info.dwVolumeSerialNumber, index);
}

std::optional<std::filesystem::path> real_path(const std::filesystem::path& path) {
    const Handle handle = open_to_ask(path, 0);
    if (!handle.valid()) return std::nullopt;
    std::wstring out(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(
            handle.get(), out.data(), DWORD(out.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return std::nullopt;
        if (length < out.size()) {
            out.resize(length);
            break;
        }
        out.resize(length);
    }
    // The system answers in its long form; the program keeps paths as users write them, and
    // every call of this floor puts the long form back where it is needed.
    if (out.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + out.substr(8);
    if (out.starts_with(L"\\\\?\\")) return out.substr(4);
    return out;
}

bool refuses_writes(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(windows::system_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;  // not there: nothing to refuse
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) && (attributes & FILE_ATTRIBUTE_READONLY)) {
        return true;
    }
    const Handle handle = open_to_ask(path, GENERIC_WRITE);
    if (handle.valid()) return false;
    const DWORD error = ::GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
}

std::optional<std::string> write_refusal(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(windows::system_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) && (attributes & FILE_ATTRIBUTE_READONLY)) {
        return windows::error_text(ERROR_ACCESS_DENIED);  // the attribute is no error of its own
    }
    const Handle handle = open_to_ask(path, GENERIC_WRITE);
    if (handle.valid()) return std::nullopt;
    const DWORD error = ::GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_WRITE_PROTECT) return std::nullopt;
    return windows::error_text(error);
}

bool is_system_folder(const std::filesystem::path& real) {
    // Windows keeps no endless trees among its files. Under Wine a drive leads into the host's
    // own tree, and there its /proc, /sys, /dev and /run are as endless as on Linux; a link of
    // the host's may lead there from any folder.
    if (!windows::under_wine()) return false;
    const std::filesystem::path host(unix_name_under_wine(real_path(real).value_or(real)));
    for (const char* top : {"/proc", "/sys", "/dev", "/run"}) {
        const std::filesystem::path system(top);
        auto [mismatch, _] = std::mismatch(system.begin(), system.end(), host.begin(), host.end());
        if (mismatch == system.end()) return true;
    }
    return false;
}

}  // namespace tonnelix::os
