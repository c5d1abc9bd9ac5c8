#include "os/media_keys.h"

#include <windows.h>

#include <array>
#include <utility>

namespace tonnelix::os {

namespace {

constexpr const wchar_t* kClassName = L"TonnelixMediaKeys";

struct Key {
    int id;
    UINT virtual_key;
    MediaKey key;
};
constexpr std::array<Key, 2> kKeys{
    {{1, VK_MEDIA_PLAY_PAUSE, MediaKey::play_pause}, {2, VK_MEDIA_STOP, MediaKey::stop}}};

LRESULT CALLBACK on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_HOTKEY) return ::DefWindowProcW(window, message, wparam, lparam);
    auto* pressed = reinterpret_cast<std::function<void(MediaKey)>*>(
        ::GetWindowLongPtrW(window, GWLP_USERDATA));
    for (const Key& key : kKeys) {
        if (pressed && *pressed && int(wparam) == key.id) (*pressed)(key.key);
    }
    return 0;
}

}  // namespace

MediaKeys::MediaKeys(std::function<void(MediaKey)> pressed) : pressed_(std::move(pressed)) {
    // A hot key reaches its window whichever window has the focus. The window only receives
    // messages, and the toolkit's event loop dispatches them as any other thread's window.
    WNDCLASSW type{};
    type.lpfnWndProc = on_message;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.lpszClassName = kClassName;
    ::RegisterClassW(&type);  // fails harmlessly when a second instance registers it again
    HWND window = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    type.hInstance, nullptr);
    if (!window) return;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&pressed_));
    window_ = window;
    for (const Key& key : kKeys) {
        if (::RegisterHotKey(window, key.id, MOD_NOREPEAT, key.virtual_key)) ++held_;
    }
}

MediaKeys::~MediaKeys() {
    if (!window_) return;
    HWND window = static_cast<HWND>(window_);
    for (const Key& key : kKeys) ::UnregisterHotKey(window, key.id);
    ::DestroyWindow(window);
}

}  // namespace tonnelix::os
