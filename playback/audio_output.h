#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "playback/wav_window.h"

struct _Mix_Music;

namespace tonnelix {

// The sound output itself cannot be opened (no sound server, no device): nothing is wrong with
// the file.
struct OutputUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The process's audio output and its one music stream, opened at start-up. Whenever nothing plays
// the output rests: its mixing thread waits without waking until a track starts. An output that
// was lost (the sound server went away) is closed, and opened anew by the next track.
class AudioOutput {
  public:
    // Opens the output, then rests; throws OutputUnavailable when there is none.
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Stops the stream, frees it and closes the output; later calls do nothing.
    void shut_down();
    bool is_open() const { return open_; }

    // Stops whatever plays at once, frees it, and rests.
    void halt();
    // Loads the file and plays it once from `start_seconds`, waking the output (or opening it
    // anew); throws OutputUnavailable when the output cannot be opened, and std::runtime_error with
    // the reason (the mixer's text, or why it was not handed to the mixer at all, see
    // reason_not_to_play) when the file cannot be played, leaving nothing loaded.
    void play_file(const std::string& file_path, double start_seconds = 0);
    void pause();
    void resume();
    // Lets the stream play what it still holds to its last sample, then rests (see check);
    // a stream that would still play for more than a moment is halted instead.
    void drain();
    // Moves the stream to `seconds` from its start; throws std::runtime_error when refused.
    void set_position(double seconds);
    // The stream's own position in milliseconds, right after a seek too; 0 when nothing is loaded.
    long long position_ms() const;
    // The length the stream itself knows, in seconds, or 0.
    double stream_length() const;
    // Sets the music's volume, from 0 (silent) to 1 (full); kept for every later track.
    void set_volume(double volume);
    // The music's volume, from 0 to 1.
    double volume() const;
    // True while the stream plays or is paused; false once it has run out, drains or was stopped.
    bool is_active() const;
    // True while the output's mixing thread is held still because nothing plays, or the output
    // was lost and closed.
    bool is_resting() const { return !device_open_ || resting_; }

    // Finishes a drain (the output then rests) once its tail has been heard, and closes an output
    // that was lost (the sound server stopped, the device went away) with its track, returning
    // the reason. To be called while a drain runs, and when the loss notifier has been called.
    std::optional<std::string> check();
    // `notify` is called, on the mixing thread and once a loss, when the output is found lost;
    // it should only hand the news to the event loop (then check() runs there).
    void set_loss_notifier(std::function<void()> notify);
    // Where the track was at the last mix before the output was lost (or now, when it is not),
    // in milliseconds.
    long long heard_ms() const { return heard_ms_.load(); }

  private:
    static void after_mix(void* self, unsigned char* stream, int length);
    void wait_for_stream_to_run() const;
    // Loads the file into the stream, set to begin at `start_seconds` where it can be (a WAV
    // window); the mixer is told the rest when it plays.
    void load(double start_seconds);
    void open_device();
    void close_device();
    void rest();
    void wake();
    // Wakes the output, or opens it anew when it was lost, and lets a stream of silence run;
    // throws OutputUnavailable.
    void run_device();
    void free_music();

    bool open_ = false;
    bool device_open_ = false;
    bool resting_ = false;
    bool draining_ = false;
    std::optional<std::chrono::steady_clock::time_point> ran_out_at_;  // while draining
    int volume_;
    _Mix_Music* music_ = nullptr;
    std::string path_;              // the file loaded
    std::optional<WavLayout> wav_;  // when it is a plain WAV, played through a window

    // Shared with the mixing thread.
    std::atomic<int> mixes_{0};  // since the device opened
    std::atomic<bool> lost_{false};
    std::atomic<long long> heard_ms_{0};
    std::atomic<double> window_start_{0};  // where a WAV's window begins in the file, in seconds
    std::function<void()> on_lost_;        // set and called under the mixer's lock
};

}  // namespace tonnelix
