#pragma once

#include <functional>
#include <string>

namespace tonnelix::os {

// The keyboard's media keys the player answers.
enum class MediaKey { play_pause, stop };

// The media keys, held for the whole session, whichever program's window is in front, only
// while asked to: other programs have them the rest of the time. On Windows only: on Linux the
// desktop itself takes them and calls the player over MPRIS. The program's use of them, its
// presses made commands, is desktop/media_keys.h's.
class MediaKeys {
  public:
    // Makes the window the keys reach, holding none yet; `pressed` runs from the event loop of
    // the thread that made this.
    explicit MediaKeys(std::function<void(MediaKey)> pressed);
    ~MediaKeys();
    MediaKeys(const MediaKeys&) = delete;
    MediaKeys& operator=(const MediaKeys&) = delete;

    // Takes every key no other program holds; nothing for those held already. Returns the names
    // of the keys another program holds, empty when every key is this program's now.
    std::string take();
    // Gives every key held back to the other programs.
    void give_back();

    // How many of the keys are held.
    int held() const { return held_; }

  private:
    std::function<void(MediaKey)> pressed_;
    void* window_ = nullptr;  // the system's: a window that only receives messages
    int held_ = 0;
    unsigned taken_ = 0;  // one bit per key held
};

}  // namespace tonnelix::os
