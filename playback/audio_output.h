#pragma once

namespace tonnelix {

// The process's audio output: opened once at start-up, shut down once by the close handler.
class AudioOutput {
  public:
    // Opens the output with the mixer's default settings; throws std::runtime_error on failure.
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Stops whatever plays and closes the output; later calls do nothing.
    void shut_down();

    bool is_open() const { return open_; }

  private:
    bool open_ = false;
};

}  // namespace tonnelix
