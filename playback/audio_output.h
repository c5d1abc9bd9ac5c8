#pragma once

#include <string>

struct _Mix_Music;

namespace tonnelix {

// The process's audio output and its one music stream: opened once at start-up, shut down once by
// the close handler.
class AudioOutput {
  public:
    // Opens the output with the mixer's default settings; throws std::runtime_error on failure.
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Stops the stream, frees it and closes the output; later calls do nothing.
    void shut_down();
    bool is_open() const { return open_; }

    // Stops whatever plays and frees it. Whenever nothing plays (halted, paused, before the first
    // track) the output rests: its mixing thread waits without waking until a track plays again.
    void halt();
    // Loads the file and plays it once from its start; throws std::runtime_error with the reason
    // (the mixer's text, or why it was not handed to the mixer at all, see reason_not_to_play)
    // when it cannot, leaving nothing loaded.
    void play_file(const std::string& file_path);
    void pause();
    void resume();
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
    // True while the stream plays or is paused; false once it has run out or was stopped.
    bool is_active() const;
    // True while the output's mixing thread is held still because nothing plays (see rest()).
    bool is_resting() const { return resting_; }

  private:
    void rest();
    void wake();

    bool open_ = false;
    int device_ = 0;  // the mixer's device, when it could be found; 0: never rested
    bool resting_ = false;
    _Mix_Music* music_ = nullptr;
};

}  // namespace tonnelix
