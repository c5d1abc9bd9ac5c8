/*
 * Registers media keys as system-wide hot keys and turns their presses into calls of the owner's
 * function. The constructor makes a message-only window that carries the address of pressed_;
 * take() registers the keys on it, and on_message matches the id in each WM_HOTKEY against kKeys.
 * Windows ties hot keys and windows to their thread, so taking, giving back and destroying belong
 * on the thread that made the object.
 */
#include "os/media_keys.h"

#include <windows.h>

#include <array>
#include <string>
#include <utility>

namespace tonnelix::os {

namespace {

constexpr const wchar_t* kClassName = L"TonnelixMediaKeys";

struct Key {
    int id;
    UINT virtual_key;
    MediaKey key;
    const char* name;
};
constexpr std::array<Key, 2> kKeys{{{1, VK_MEDIA_PLAY_PAUSE, MediaKey::play_pause, "lecture/pause"},
                                    {2, VK_MEDIA_STOP, MediaKey::stop, "arrêt"}}};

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
    // Without a window the object still works: take() then reports every key as refused, and the
    // destructor has nothing to undo.
    if (!window) return;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&pressed_));
    window_ = window;
}

std::string MediaKeys::take() {
    std::string refused;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        // Bit i stands for kKeys[i]: with play/pause alone held, taken_ is 1 and only the stop key
        // is tried.
        if (taken_ & (1u << i)) continue;
        // MOD_NOREPEAT makes a key kept down count as one press.
        if (window_ && ::RegisterHotKey(static_cast<HWND>(window_), kKeys[i].id, MOD_NOREPEAT,
                                        kKeys[i].virtual_key)) {
            taken_ |= 1u << i;
            ++held_;
        } else {
            refused += (refused.empty() ? "" : ", ") + std::string(kKeys[i].name);
        }
    }
    return refused;
}

void MediaKeys::give_back() {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (!(taken_ & (1u << i))) continue;
        ::UnregisterHotKey(static_cast<HWND>(window_), kKeys[i].id);
        taken_ &= ~(1u << i);
        --held_;
    }
}

MediaKeys::~MediaKeys() {
    if (!window_) return;
    // The keys go while their window still exists; pressed_, which the window points to, is
    // destroyed only after this body.
    give_back();
    ::DestroyWindow(static_cast<HWND>(window_));
}

}  // namespace tonnelix::os
