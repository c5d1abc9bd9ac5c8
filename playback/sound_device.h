#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "playback/sound_backend.h"

namespace tonnelix {

// Where the output device is. Resting: closed, no stream at the server. Waking: opened for a
// track, running silence until the server surely plays what follows. Running: a track plays or
// is paused. Draining: the track gave its last sample, which is still on its way to the
// speaker. Lost: the server went away; closed until the next track.
enum class DeviceState { resting, waking, running, draining, lost };

// What the sound thread reports, about the start numbered `track` (see SoundDevice::start).
struct DeviceEvent {
    enum class Kind {
        state,        // the device is now in `state`
        started,      // the track's first sample is on its way; `seconds` is the stream's length
        failed,       // the file will not play, for `reason`
        unavailable,  // no output could be opened, for `reason`
        ended,        // the track gave its last sample by itself
        lost,         // the output was lost with the track heard last at `seconds`
        looked,       // the file of look() number `track` may be played, or not for `reason`
    };
    Kind kind;
    std::uint64_t track = 0;
    DeviceState state = DeviceState::resting;
    std::string reason;
    double seconds = 0;
};

// The one thread that owns the output device: it takes commands, never blocking the caller, and
// reports back through the event sink, called on that thread. The device rests whenever nothing
// plays, and a pause that lasts rests it too; a new track wakes it.
class SoundDevice {
  public:
    using Sink = std::function<void(const DeviceEvent&)>;
    using Clock = std::chrono::steady_clock;
    // Where the sound thread reads the time: the steady clock, or one that a test moves by hand
    // (it then wakes the thread through the backend's notifier).
    using Now = std::function<Clock::time_point()>;

    // Starts the thread with the device resting; `sink` gets every event, and every wait is
    // counted on `now`.
    SoundDevice(std::unique_ptr<SoundBackend> backend, Sink sink, Now now = &Clock::now);
    // Stops the thread, the device closed.
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Opens the device and closes it again, on the thread; the reason when there is no output.
    // Waits for the open: for start-up, before the event loop runs.
    std::optional<std::string> check_output();
    // Plays `path` from `seconds`, replacing whatever plays, as start number `track`, once the
    // file, opened on the sound thread, may be played (else the start fails and what played
    // stops).
    void start(std::uint64_t track, const std::string& path, double seconds);
    // Opens `path` on the sound thread, leaving whatever plays alone, and reports as `looked`
    // with `number` whether it is a regular file that opens; a start of that path next uses
    // that open, and checks the content then.
    void look(std::uint64_t number, const std::string& path);
    void pause();
    // Goes on from the paused sample, waking the device if the pause rested it.
    void resume();
    void seek(double seconds);
    // Stops the track; the device rests.
    void stop();
    // Lets the track's last samples be heard, then rests; a paused track, or one that would still
    // play for more than a moment, is stopped instead.
    void drain();
    void set_volume(double volume);

    // Readings, from any thread: where the stream is in its file, in seconds (where a pause that
    // rested the device holds the track, while it does).
    double position() const {
        const double parked = parked_at_.load();
        return parked >= 0 ? parked : backend_->position();
    }
    // Commands sent so far, and carried out so far by the sound thread (they are done in order).
    std::uint64_t commands_sent() const { return sent_.load(); }
    std::uint64_t commands_done() const { return done_.load(); }

    // How long a pause keeps the device awake before it rests.
    static constexpr std::chrono::milliseconds kPauseBeforeRest{3000};
    // What a drain waits after the stream's last sample: it is still in SDL's buffer and the
    // server's, and resting the device before then cuts the track's end.
    static constexpr std::chrono::milliseconds kTail{400};
    // How long a waking device runs silence at most, for a server slow to start (a null sink
    // asks for a new stream's second mix up to two seconds late).
    static constexpr std::chrono::milliseconds kMostWaking{3000};
    // An open device that has not mixed for this long is lost: a server that went away without a
    // word stops the mixing thread's clock.
    static constexpr std::chrono::milliseconds kMostBetweenMixes{1000};
    // A drain with more than this left of the stream stops it instead: its length was probed
    // shorter than what the stream plays.
    static constexpr double kMostToDrain = 1.0;

  private:
    struct Start {
        std::uint64_t track;
        std::string path;
        double seconds;
    };
    struct Look {
        std::uint64_t number;
        std::string path;
    };
    struct Check {
        std::shared_ptr<std::promise<std::optional<std::string>>> answer;
    };
    struct Pause {};
    struct Resume {};
    struct Seek {
        double seconds;
    };
    struct Stop {};
    struct Drain {};
    struct Volume {
        double volume;
    };
    struct Quit {};
    using Command =
        std::variant<Start, Look, Check, Pause, Resume, Seek, Stop, Drain, Volume, Quit>;

    void send(Command command);
    void run();
    // Carries out one command; false for Quit.
    bool handle(Command& command);
    void handle_start(Start start);
    // Moves on from what the backend says now: mixes run, the stream ran out, the device lost.
    void step();
    // When step() must run again at the latest without news from the mixing thread.
    std::optional<Clock::time_point> next_deadline() const;
    // Holds the track at `seconds` with the device closed, or, with none, no longer.
    void park(std::optional<double> seconds);
    void enter(DeviceState state);
    // Frees the stream and closes the device.
    void rest();
    // The track is given up for `reason` (the file, or the mixer, refused it): reported, and the
    // device rests.
    void give_up(std::optional<std::string> reason);
    void report(DeviceEvent::Kind kind, std::uint64_t track, std::string reason = {},
                double seconds = 0);

    std::unique_ptr<SoundBackend> backend_;
    Sink sink_;
    Now now_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Command> commands_;  // under mutex_
    bool news_ = false;             // under mutex_: a mix ran
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<std::uint64_t> done_{0};
    std::atomic<double> parked_at_{-1};  // where a parked track is held, or -1

    // The sound thread's own.
    DeviceState state_ = DeviceState::resting;
    std::optional<Start> track_;  // the track the device plays, or would play once woken
    bool paused_ = false;
    Clock::time_point since_{};  // of the waking, the pause or the drain's last sample
    bool tail_started_ = false;  // draining: the stream gave its last sample at since_
    bool parked_ = false;        // a pause that rested the device: track_ holds its place
    int mixes_seen_ = 0;
    Clock::time_point mixed_at_{};  // when mixes_seen_ last grew, or the device opened

    std::thread thread_;  // last: it starts once everything above is made
};

}  // namespace tonnelix
