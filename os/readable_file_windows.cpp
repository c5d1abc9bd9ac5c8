#include "os/readable_file.h"

#include <windows.h>

#include <stdexcept>

#include "os/system_text_windows.h"

namespace tonnelix::os {

namespace {

constexpr const char* kNotRegular = "ce n'est pas un fichier ordinaire";

HANDLE handle_of(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

std::optional<std::string> not_a_regular_file(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!::GetFileAttributesExW(windows::system_path(path).c_str(), GetFileExInfoStandard, &info)) {
        return windows::error_text(::GetLastError());
    }
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
        return std::string(kNotRegular);
    }
    return std::nullopt;
}

ReadableFile::ReadableFile(const std::filesystem::path& path) {
    // Shared for writing and deleting too, as other programs expect of a player; the handle is
    // not inherited (no security attributes). Handles are always binary.
    const HANDLE handle =
        ::CreateFileW(windows::system_path(path).c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A folder opens only with backup semantics: here it is refused as access denied.
        if (error == ERROR_ACCESS_DENIED && not_a_regular_file(path).value_or("") == kNotRegular) {
            throw std::runtime_error(kNotRegular);
        }
        throw std::runtime_error(windows::error_text(error));
    }
    // The open handle's own type, so nothing can swap in between: a pipe or a console is no file.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        throw std::runtime_error(kNotRegular);
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

ReadableFile::~ReadableFile() {
    ::CloseHandle(handle_of(handle_));
}

std::size_t ReadableFile::read(char* out, std::size_t size) {
    // ReadFile takes 32 bits of length; a shorter read than asked is a read as any other.
    const DWORD ask = size > 0x40000000 ? 0x40000000 : DWORD(size);
    DWORD got = 0;
    if (!::ReadFile(handle_of(handle_), out, ask, &got, nullptr)) {
        throw std::runtime_error(windows::error_text(::GetLastError()));
    }
    return got;
}

std::int64_t ReadableFile::seek(std::int64_t offset, From from) {
    const DWORD method = from == From::start     ? FILE_BEGIN
                         : from == From::current ? FILE_CURRENT
                                                 : FILE_END;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER now{};
    if (!::SetFilePointerEx(handle_of(handle_), distance, &now, method)) return -1;
    return now.QuadPart;
}

std::size_t ReadableFile::read_at(std::int64_t offset, char* out, std::size_t size) {
    // An offset in the OVERLAPPED reads there on a handle opened for plain reads; the handle's own
    // offset moves, which only read() and seek() go by.
    const DWORD ask = size > 0x40000000 ? 0x40000000 : DWORD(size);
    OVERLAPPED at{};
    at.Offset = DWORD(std::uint64_t(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = DWORD(std::uint64_t(offset) >> 32);
    DWORD got = 0;
    if (!::ReadFile(handle_of(handle_), out, ask, &got, &at)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF) return 0;
        throw std::runtime_error(windows::error_text(error));
    }
    return got;
}

std::int64_t ReadableFile::size() {
    LARGE_INTEGER bytes{};
    if (!::GetFileSizeEx(handle_of(handle_), &bytes)) {
        throw std::runtime_error(windows::error_text(::GetLastError()));
    }
    return bytes.QuadPart;
}

}  // namespace tonnelix::os
