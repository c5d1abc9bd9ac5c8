#include "os/system_text_windows.h"

#include <windows.h>

#include <string_view>

namespace tonnelix::os::windows {

std::string utf8_of(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(std::size_t(size - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::string error_text(unsigned long code) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || !buffer) return "erreur " + std::to_string(code);
    std::string text = utf8_of(buffer);
    ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

std::wstring system_path(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    // Folders stop 12 characters short of MAX_PATH (room for a short file name in them).
    if (text.size() < MAX_PATH - 12 || text.starts_with(L"\\\\?\\") ||
        text.starts_with(L"\\\\.\\")) {
        return text;
    }
    // The long form turns the system's own reading of the path off (slashes, "." and ".."), so
    // it is given a full path, as the system would have made it.
    std::wstring full(text.size() + MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(text.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (length == 0) return text;
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
    return text;
}

bool under_wine() {
    static const bool wine =
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

}  // namespace tonnelix::os::windows
