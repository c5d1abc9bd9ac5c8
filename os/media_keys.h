#pragma once

#include <functional>

namespace tonnelix::os {

// The keyboard's media keys the player answers.
enum class MediaKey { play_pause, stop };

// Holds the media keys for the whole session, whichever program's window is in front, for as
// long as it lives. On Windows only: on Linux the desktop itself takes them and calls the
// player over MPRIS.
class MediaKeys {
  public:
    // Takes the keys no other program holds already; `pressed` runs from the event loop of the
    // thread that made this.
    explicit MediaKeys(std::function<void(MediaKey)> pressed);
    ~MediaKeys();
    MediaKeys(const MediaKeys&) = delete;
    MediaKeys& operator=(const MediaKeys&) = delete;

    // How many of the keys were taken.
    int held() const { return held_; }

  private:
    std::function<void(MediaKey)> pressed_;
    void* window_ = nullptr;  // the system's: a window that only receives messages
    int held_ = 0;
};

}  // namespace tonnelix::os
