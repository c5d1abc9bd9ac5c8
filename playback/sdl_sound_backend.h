#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "playback/owned_threads.h"
#include "playback/sound_backend.h"
#include "playback/wav_window.h"

struct _Mix_Music;
struct SDL_RWops;

namespace tonnelix {

namespace os {
class ReadableFile;
}

// The output through SDL2 and the music stream through SDL2_mixer. Closing the device also quits
// SDL's audio, so that the next open makes a new connection to a sound server that restarted.
class SdlSoundBackend final : public SoundBackend {
  public:
    SdlSoundBackend();
    ~SdlSoundBackend() override;
    SdlSoundBackend(const SdlSoundBackend&) = delete;
    SdlSoundBackend& operator=(const SdlSoundBackend&) = delete;

    std::optional<std::string> open() override;
    std::optional<std::string> probe() override;
    void close() override;
    void thread_ends() override;
    std::optional<std::string> open_file(const std::string& path) override;
    std::optional<std::string> look_file(const std::string& path) override;
    std::optional<std::string> load(const std::string& path, double seconds) override;
    std::optional<std::string> play(bool paused) override;
    void pause() override;
    void resume() override;
    std::optional<std::string> seek(double seconds) override;
    void unload() override;
    void set_volume(double volume) override;
    double length() const override;
    int silent_mixes() const override;
    std::string driver() const override;

    int mixes() const override { return mixes_.load(); }
    bool lost() const override { return lost_.load(); }
    bool ran_out() const override { return ran_out_.load(); }
    double position() const override;
    double heard() const override;
    void set_notifier(std::function<void()> notify) override { notify_ = std::move(notify); }

  private:
    static void after_mix(void* self, unsigned char* stream, int length);
    // Opens SDL's audio and the mixer with mixes of `frames`.
    std::optional<std::string> open_with(int frames);
    struct Loaded {
        _Mix_Music* music = nullptr;  // null when refused, with the mixer's reason
        double window_start = 0;      // where a WAV's window begins in its file, in seconds
    };
    // Loads file_ from `seconds` (a WAV through a window that begins there), read ahead of the
    // mixer through `read` (a new read-ahead when null), its first mixes already in memory.
    Loaded load_from(double seconds, SDL_RWops* read = nullptr) const;
    // Every remembered position set to `seconds`: a new track's, not the last one's.
    void reset_positions(double seconds);
    // The stream moved to `seconds` since the last mix.
    void mark_position(double seconds);

    // First, so that it goes last: the streams' read-aheads run their reads on it. Two, so that a
    // read stuck on a dead disk holds one of them, and a seek's new window never waits for the
    // old one's reads.
    OwnedThreads readers_{2};
    bool open_ = false;
    int volume_;
    _Mix_Music* music_ = nullptr;
    std::string path_;
    std::shared_ptr<os::ReadableFile> file_;       // the stream's, shared by its read-aheads
    std::shared_ptr<os::ReadableFile> next_file_;  // opened and checked for the next load
    std::string next_path_;
    std::optional<WavLayout> wav_;
    unsigned heard_behind_ = 1;       // mixes between the one handed over and the one heard
    std::optional<double> start_at_;  // where play() starts a stream that cannot begin there

    // Shared with the mixing thread.
    std::atomic<int> mixes_{0};
    std::atomic<bool> lost_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> ran_out_{false};
    std::atomic<double> window_start_{0};
    // The stream's position after each of the last mixes, the newest at next_ - 1.
    std::array<std::atomic<double>, 4> positions_{};
    std::atomic<unsigned> next_{0};
    std::function<void()> notify_;
};

}  // namespace tonnelix
