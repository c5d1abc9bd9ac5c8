/*
 * Runs one sound thread that alone drives the backend's stream and device, while callers only
 * queue commands under a mutex. Each pass of the loop waits for a command, a mix or a deadline,
 * carries out the queued batch in order, then lets step() advance the state from what the backend
 * reports. A start goes through waking into running, or straight to running on a device that
 * already runs or drains. A long pause, a drained track, a stop or a refusal closes the device
 * again. Events reach the sink on the sound thread, with the mutex released.
 */
#include "playback/sound_device.h"

#include <utility>

namespace tonnelix {

namespace {

// The command's alternatives, each with a handler of its own.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

SoundDevice::SoundDevice(std::unique_ptr<SoundBackend> backend, Sink sink, Now now)
    : backend_(std::move(backend)), sink_(std::move(sink)), now_(std::move(now)) {
    // Runs on the mixing thread. The flag is set under the mutex so that a mix falling between the
    // waiter's test and its sleep is not missed.
    backend_->set_notifier([this] {
        {
            std::lock_guard lock(mutex_);
            news_ = true;
        }
        wake_.notify_one();
    });
    // Started last, with the notifier already set, since run() may use every member at once.
    thread_ = std::thread([this] { run(); });
}

SoundDevice::~SoundDevice() {
    // Quit goes through the queue like the rest, so commands sent earlier are handled or passed
    // over first. The join keeps the members alive until the thread has closed the device.
    send(Quit{});
    thread_.join();
}

void SoundDevice::send(Command command) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(command));
        // Counted before the lock is released, so the sound thread cannot count a command as done
        // before it is counted as sent.
        sent_.fetch_add(1);
    }
    wake_.notify_one();
}

std::optional<std::string> SoundDevice::check_output() {
    auto answer = std::make_shared<std::promise<std::optional<std::string>>>();
    std::future<std::optional<std::string>> result = answer->get_future();
    send(Check{std::move(answer)});
    // Blocks until the sound thread answers, so it must not be called from the sink: that thread
    // would wait for itself.
    return result.get();
}

void SoundDevice::start(std::uint64_t track, const std::string& path, double seconds) {
    send(Start{track, path, seconds});
}

void SoundDevice::look(std::uint64_t number, const std::string& path) {
    send(Look{number, path});
}

void SoundDevice::pause() {
    send(Pause{});
}

void SoundDevice::resume() {
    send(Resume{});
}

void SoundDevice::seek(double seconds) {
    send(Seek{seconds});
}

void SoundDevice::stop() {
    send(Stop{});
}

void SoundDevice::drain() {
    send(Drain{});
}

void SoundDevice::set_volume(double volume) {
    send(Volume{volume});
}

void SoundDevice::run() {
    for (;;) {
        std::deque<Command> todo;
        {
            std::unique_lock lock(mutex_);
            const auto ready = [this] { return !commands_.empty() || news_; };
            // A deadline already past gives a negative wait, which returns at once and lets step()
            // act on it.
            if (const std::optional<Clock::time_point> deadline = next_deadline()) {
                // As long as `now_` says is left: a test's clock moves only when it is told.
                wake_.wait_for(lock, *deadline - now_(), ready);
            } else {
                wake_.wait(lock, ready);
            }
            // The batch is taken whole and handled without the lock, so callers, and the sink
            // itself, can send more meanwhile; those wait for the next pass.
            todo.swap(commands_);
            news_ = false;
        }
        // A start makes what came before it moot (the track it replaces), but for a check, a
        // look and the volume: a burst of starts opens and loads the last one alone.
        std::size_t last_start = 0;
        // With Start 1, Pause, Volume, Start 2, Seek queued, last_start is 3: Start 1 and Pause
        // are passed over, while Volume, Start 2 and Seek run. With no start it stays 0 and
        // nothing is passed over.
        for (std::size_t i = 0; i < todo.size(); ++i) {
            if (std::holds_alternative<Start>(todo[i])) last_start = i;
        }
        for (std::size_t i = 0; i < todo.size(); ++i) {
            Command& command = todo[i];
            const bool moot = i < last_start && !std::holds_alternative<Check>(command) &&
                              !std::holds_alternative<Look>(command) &&
                              !std::holds_alternative<Volume>(command) &&
                              !std::holds_alternative<Quit>(command);
            const bool go_on = moot || handle(command);
            // Commands passed over count too, otherwise the done count would never catch up with
            // the sent one.
            done_.fetch_add(1);
            if (!go_on) {
                backend_->close();
                backend_->thread_ends();
                return;
            }
        }
        step();
    }
}

bool SoundDevice::handle(Command& command) {
    const bool open = state_ == DeviceState::waking || state_ == DeviceState::running ||
                      state_ == DeviceState::draining;
    return std::visit(Overload{
                          [&](Start& start) {
                              handle_start(std::move(start));
                              return true;
                          },
                          [&](Look& look) {
                              std::optional<std::string> refused = backend_->look_file(look.path);
                              report(DeviceEvent::Kind::looked, look.number, refused.value_or(""));
                              return true;
                          },
                          [&](Check& check) {
                              // A device already open proves there is an output, and probing would
                              // disturb what it plays.
                              if (open) {
                                  check.answer->set_value(std::nullopt);
                                  return true;
                              }
                              check.answer->set_value(backend_->probe());
                              return true;
                          },
                          [&](Pause&) {
                              // A second pause must not reach since_, or it would put off the
                              // device's rest. A draining track has nothing left to hold back.
                              if (!track_ || paused_ || state_ == DeviceState::draining)
                                  return true;
                              paused_ = true;
                              // While waking, only the flag is set: step() hands it to play()
                              // later, and since_ keeps timing the wake.
                              if (state_ == DeviceState::running) {
                                  backend_->pause();
                                  since_ = now_();
                              }
                              return true;
                          },
                          [&](Resume&) {
                              if (!track_ || !paused_) return true;
                              // The device was closed by the pause, so the track is started afresh
                              // from the seconds kept in track_, under its old number; the sink
                              // gets another started event for it.
                              if (parked_) {
                                  handle_start(*track_);
                                  return true;
                              }
                              paused_ = false;
                              if (state_ == DeviceState::running) backend_->resume();
                              return true;
                          },
                          [&](Seek& seek) {
                              if (!track_ || state_ == DeviceState::draining) return true;
                              track_->seconds = seek.seconds;
                              // No stream is loaded here. Only the held place moves, and resume()
                              // starts from it.
                              if (parked_) {
                                  park(seek.seconds);
                                  return true;
                              }
                              give_up(backend_->seek(seek.seconds));
                              return true;
                          },
                          [&](Stop&) {
                              track_.reset();
                              paused_ = false;
                              park(std::nullopt);
                              if (open) rest();
                              return true;
                          },
                          [&](Drain&) {
                              if (state_ == DeviceState::draining)
                                  return true;  // it ran out by itself
                              // With a length of 200.0 s, a position of 199.4 leaves 0.6 s and
                              // drains, while 198.5 leaves 1.5 s and stops at once.
                              if (state_ != DeviceState::running || paused_ ||
                                  backend_->length() - backend_->position() > kMostToDrain) {
                                  track_.reset();
                                  paused_ = false;
                                  park(std::nullopt);
                                  if (open) rest();
                                  return true;
                              }
                              // The stream still has samples to give, so the tail is not timed
                              // until step() sees it run out. No ended event follows a drain asked
                              // for this way.
                              tail_started_ = false;
                              enter(DeviceState::draining);
                              return true;
                          },
                          [&](Volume& volume) {
                              backend_->set_volume(volume.volume);
                              return true;
                          },
                          [&](Quit&) { return false; },
                      },
                      command);
}

void SoundDevice::handle_start(Start start) {
    paused_ = false;
    park(std::nullopt);
    // Set before anything can fail, because give_up() takes the number it reports from track_.
    track_ = start;
    bool open = state_ == DeviceState::waking || state_ == DeviceState::running ||
                state_ == DeviceState::draining;
    if (open && backend_->lost()) {
        // Found lost since the last mix: opened anew below.
        backend_->close();
        enter(DeviceState::lost);
        open = false;
    }
    // Checked before the device opens for it; what played before stops all the same.
    if (std::optional<std::string> refused = backend_->open_file(start.path)) {
        give_up(refused);
        return;
    }
    if (open) {
        if (std::optional<std::string> refused = backend_->load(start.path, start.seconds)) {
            give_up(refused);
            return;
        }
        // The wake goes on with its own since_, so a new track does not lengthen it.
        if (state_ == DeviceState::waking) return;  // it plays once the device runs
        if (std::optional<std::string> refused = backend_->play(false)) {
            give_up(refused);
            return;
        }
        enter(DeviceState::running);
        report(DeviceEvent::Kind::started, start.track, {}, backend_->length());
        return;
    }
    if (std::optional<std::string> none = backend_->open()) {
        track_.reset();
        report(DeviceEvent::Kind::unavailable, start.track, *none);
        return;
    }
    // The backend counts mixes from the opening, so the count seen and its clock restart with it.
    mixes_seen_ = 0;
    mixed_at_ = now_();
    if (std::optional<std::string> refused = backend_->load(start.path, start.seconds)) {
        give_up(refused);
        return;
    }
    since_ = now_();
    enter(DeviceState::waking);
}

void SoundDevice::step() {
    if (state_ != DeviceState::waking && state_ != DeviceState::running &&
        state_ != DeviceState::draining) {
        return;
    }
    const Clock::time_point now = now_();
    if (const int mixes = backend_->mixes(); mixes != mixes_seen_) {
        mixes_seen_ = mixes;
        mixed_at_ = now;
    }
    // A server starts a new stream late at times (a null sink wakes in long blocks): only a
    // device that has been mixing steadily is held to the clock.
    const bool stalled =
        mixes_seen_ > backend_->silent_mixes() && now - mixed_at_ >= kMostBetweenMixes;
    if (backend_->lost() || stalled) {
        // The place and the driver's name are read before close(), which frees the stream.
        const double heard = backend_->heard();
        const std::optional<Start> track = track_;
        // A draining track has already given its last samples, so its loss shows only as a state
        // change.
        const bool playing = track && state_ != DeviceState::draining;
        const std::string reason = backend_->driver() + " : périphérique perdu";
        backend_->close();
        track_.reset();
        paused_ = false;
        enter(DeviceState::lost);
        if (playing) {
            report(DeviceEvent::Kind::lost, track->track, reason, heard);
        }
        return;
    }
    switch (state_) {
        case DeviceState::waking:
            // Goes on once enough silence has run or 3000 ms have passed. With silent_mixes() at 0
            // the track plays on the first step after its start.
            if (mixes_seen_ < backend_->silent_mixes() && now - since_ < kMostWaking) return;
            if (std::optional<std::string> refused = backend_->play(paused_)) {
                give_up(refused);
                return;
            }
            // For a track paused during the wake, this is where the count towards resting begins.
            since_ = now;
            enter(DeviceState::running);
            report(DeviceEvent::Kind::started, track_->track, {}, backend_->length());
            return;
        case DeviceState::running:
            if (paused_ && now - since_ >= kPauseBeforeRest) {
                // Parked at the next sample to be heard: the pause let everything before it out.
                track_->seconds = backend_->position();
                // Parked before the device closes, so that position() on other threads keeps
                // giving the held place instead of asking a backend without a stream.
                park(track_->seconds);
                rest();
                return;
            }
            if (!paused_ && backend_->ran_out()) {
                tail_started_ = true;
                since_ = now;
                enter(DeviceState::draining);
                // Sent as the tail begins, not after it, so a start that arrives within the next
                // 400 ms finds the device open and skips the wake.
                report(DeviceEvent::Kind::ended, track_->track);
            }
            return;
        case DeviceState::draining:
            if (!tail_started_ && backend_->ran_out()) {
                tail_started_ = true;
                since_ = now;
            }
            if (tail_started_ && now - since_ >= kTail) {
                track_.reset();
                rest();
            }
            return;
        case DeviceState::resting:
        case DeviceState::lost:
            return;
    }
}

std::optional<SoundDevice::Clock::time_point> SoundDevice::next_deadline() const {
    switch (state_) {
        case DeviceState::waking:
            return std::min(since_ + kMostWaking, mixed_at_ + kMostBetweenMixes);
        case DeviceState::running:
            if (paused_) return std::min(since_ + kPauseBeforeRest, mixed_at_ + kMostBetweenMixes);
            return mixed_at_ + kMostBetweenMixes;
        case DeviceState::draining:
            if (tail_started_) return since_ + kTail;
            return mixed_at_ + kMostBetweenMixes;
        // Nothing is timed with the device closed, so the thread sleeps until it is woken.
        case DeviceState::resting:
        case DeviceState::lost:
            return std::nullopt;
    }
    return std::nullopt;
}

void SoundDevice::park(std::optional<double> seconds) {
    parked_ = seconds.has_value();
    // position() takes a negative value as not parked, so a track held at 0 seconds still counts
    // as parked.
    parked_at_.store(seconds.value_or(-1));
}

void SoundDevice::enter(DeviceState state) {
    // Entering the current state again sends no event, so a new track on a running device gives
    // only started.
    if (state == state_) return;
    state_ = state;
    report(DeviceEvent::Kind::state, track_ ? track_->track : 0);
}

void SoundDevice::rest() {
    backend_->close();
    enter(DeviceState::resting);
}

void SoundDevice::give_up(std::optional<std::string> reason) {
    // Callers pass a backend's answer straight in; an empty one means success and changes nothing.
    if (!reason) return;
    // Kept before the reset: the state event from rest() then carries track 0, and the failed
    // event after it the real number.
    const std::uint64_t track = track_ ? track_->track : 0;
    track_.reset();
    paused_ = false;
    park(std::nullopt);
    rest();
    report(DeviceEvent::Kind::failed, track, *reason);
}

void SoundDevice::report(DeviceEvent::Kind kind, std::uint64_t track, std::string reason,
                         double seconds) {
    // Called in line, so a slow sink holds up the commands and deadlines behind it.
    sink_(DeviceEvent{kind, track, state_, std::move(reason), seconds});
}

}  // namespace tonnelix
