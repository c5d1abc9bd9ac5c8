#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "playback/sound_device.h"

namespace tonnelix {

// The sound output itself cannot be opened (no sound server, no device): nothing is wrong with
// the file.
struct OutputUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The event loop's side of the sound: it sends commands to the sound thread (SoundDevice) and
// keeps what that thread last reported, so that no call here waits on the device. The device
// rests (closed, no stream at the server) whenever nothing plays.
class AudioOutput {
  public:
    using Listener = std::function<void(const DeviceEvent&)>;

    // Checks that an output can be opened (SDL's), then lets it rest; throws OutputUnavailable
    // when there is none.
    AudioOutput();
    // The same over another backend, its sound thread's waits counted on `now`.
    explicit AudioOutput(std::unique_ptr<SoundBackend> backend,
                         SoundDevice::Now now = &SoundDevice::Clock::now);
    // Waits for the sound thread to close the device and end.
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Stops the stream and lets the device rest for good; later calls do nothing.
    void shut_down();
    bool is_open() const { return open_; }

    // Starts the file from `start_seconds`, replacing whatever plays, and gives the start's
    // number, which the events about it carry. The file is neither looked at nor opened here: the
    // sound thread does it, and its refusal (see reason_not_to_play), the decoder's and a missing
    // output come later, as events. Throws std::runtime_error once the output is shut down.
    std::uint64_t play_file(const std::string& file_path, double start_seconds = 0);
    // Asks the sound thread whether `file_path` names a regular file that opens, leaving whatever
    // plays alone; `answer` gets the reason it does not, or none, on the event loop, unless this
    // object is gone by then. A play of that path next uses the sound thread's open.
    void look_up(const std::string& file_path,
                 std::function<void(std::optional<std::string>)> answer);
    // Stops whatever plays at once; the device rests.
    void halt();
    void pause();
    void resume();
    // Lets the stream play what it still holds to its last sample, then rests; a paused stream,
    // or one that would still play for more than a moment, is halted instead.
    void drain();
    // Moves the stream to `seconds` from its start; throws std::runtime_error when no track is
    // loaded.
    void set_position(double seconds);
    // The stream's position in milliseconds: where a start or a seek asked for until the sound
    // thread has done it, then where the stream is.
    long long position_ms() const;
    // The length the stream itself knows, in seconds, once it started, or 0.
    double stream_length() const { return length_; }
    // Sets the music's volume, from 0 (silent) to 1 (full); kept for every later track.
    void set_volume(double volume);
    // The music's volume, from 0 to 1.
    double volume() const { return volume_; }
    // True from a start until the stream ran out, drains, was stopped, refused or lost.
    bool is_active() const { return active_; }
    // The device's state as last reported.
    DeviceState state() const { return state_; }
    // True while the device is closed: resting, or lost.
    bool is_resting() const {
        return state_ == DeviceState::resting || state_ == DeviceState::lost;
    }

    // `listen` is called on the event loop with every event of the sound thread, after this
    // object has taken it in.
    void set_listener(Listener listen) { listener_ = std::move(listen); }

  private:
    void take(const DeviceEvent& event);

    QObject context_;  // the event loop's: events are queued to it
    bool open_ = true;
    std::uint64_t track_ = 0;  // the last start sent
    bool active_ = false;
    DeviceState state_ = DeviceState::resting;
    double length_ = 0;
    std::optional<double> asked_;   // where the last start or seek went
    std::uint64_t asked_with_ = 0;  // the number of the command that carried it
    double volume_ = 1.0;
    Listener listener_;
    std::uint64_t looks_ = 0;  // the number of the last look-up
    std::map<std::uint64_t, std::function<void(std::optional<std::string>)>> answers_;
    std::unique_ptr<SoundDevice> device_;  // last: its thread queues events to context_
};

}  // namespace tonnelix
