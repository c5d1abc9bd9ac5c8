#include "os/window_frame.h"

#include <dwmapi.h>
#include <windows.h>

namespace tonnelix::os {

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE: 20 since Windows 10 20H1, 19 before it; mingw-w64 10 names
// neither.
constexpr DWORD kDarkMode = 20;
constexpr DWORD kDarkModeBefore20H1 = 19;

}  // namespace

void darken_frame(std::uintptr_t native) {
    const HWND window = reinterpret_cast<HWND>(native);
    const BOOL dark = TRUE;
    if (FAILED(::DwmSetWindowAttribute(window, kDarkMode, &dark, sizeof dark))) {
        ::DwmSetWindowAttribute(window, kDarkModeBefore20H1, &dark, sizeof dark);
    }
}

}  // namespace tonnelix::os
