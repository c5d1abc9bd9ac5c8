#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "playback/sound_backend.h"
#include "playback/sound_device.h"

namespace tonnelix::test_support {

// A sound backend that plays nothing: the test says when a mix runs, when the stream runs out
// and when the device is lost, and reads which calls the sound thread made.
class FakeSoundBackend final : public SoundBackend {
  public:
    std::optional<std::string> open() override {
        note("open");
        if (no_output) return *no_output;
        open_ = true;
        mixes_ = 0;
        lost_ = false;
        return std::nullopt;
    }
    std::optional<std::string> probe() override {
        note("probe");
        return no_output;
    }
    void close() override {
        if (!open_) return;
        unload();
        note("close");
        open_ = false;
    }
    std::optional<std::string> open_file(const std::string&) override { return refused_file; }
    std::optional<std::string> look_file(const std::string&) override { return refused_file; }
    std::optional<std::string> load(const std::string& path, double seconds) override {
        note("load " + path + " " + std::to_string(int(seconds * 1000)));
        if (refused) return *refused;
        position_ = heard_ = seconds;
        loaded_ = true;
        ran_out_ = false;
        return std::nullopt;
    }
    std::optional<std::string> play(bool paused) override {
        note(paused ? "play paused" : "play");
        paused_ = paused;
        return std::nullopt;
    }
    void pause() override {
        note("pause");
        paused_ = true;
    }
    void resume() override {
        note("resume");
        paused_ = false;
    }
    std::optional<std::string> seek(double seconds) override {
        note("seek " + std::to_string(int(seconds * 1000)));
        position_ = seconds;
        return std::nullopt;
    }
    void unload() override {
        if (!loaded_) return;
        loaded_ = false;
        note("unload");
    }
    void set_volume(double) override {}
    double length() const override { return 10; }
    int silent_mixes() const override { return 2; }
    std::string driver() const override { return "faux"; }
    int mixes() const override { return mixes_.load(); }
    bool lost() const override { return lost_.load(); }
    bool ran_out() const override { return ran_out_.load(); }
    double position() const override { return position_.load(); }
    double heard() const override { return heard_.load(); }
    void set_notifier(std::function<void()> notify) override { notify_ = std::move(notify); }

    // A mix ran, the stream now at `seconds` and heard at `heard_seconds`.
    void mix(double seconds = -1, double heard_seconds = -1) {
        if (seconds >= 0) position_ = seconds;
        if (heard_seconds >= 0) heard_ = heard_seconds;
        ++mixes_;
        notify_();
    }
    void run_out() {
        ran_out_ = true;
        mix();
    }
    void lose() {
        lost_ = true;
        mix();
    }
    // Wakes the sound thread with no mix, as its own deadline would.
    void wake() { notify_(); }
    // One mix that plays `seconds` of the stream, as a mixer does: none while it is paused.
    void play_for(double seconds) {
        if (!paused_) position_ = position_ + seconds;
        mix();
    }
    // True while the sound thread has the stream paused.
    bool paused() const { return paused_.load(); }

    // The calls made so far, in order.
    std::vector<std::string> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    std::optional<std::string> no_output;  // set before the call that must meet it
    std::optional<std::string> refused;
    std::optional<std::string> refused_file;  // what open_file says of every file

  private:
    void note(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }

    std::mutex mutex_;
    std::vector<std::string> calls_;
    std::atomic<bool> open_{false};
    std::atomic<bool> loaded_{false};
    std::atomic<int> mixes_{0};
    std::atomic<bool> lost_{false};
    std::atomic<bool> ran_out_{false};
    std::atomic<bool> paused_{false};
    std::atomic<double> position_{0};
    std::atomic<double> heard_{0};
    std::function<void()> notify_;
};

// A clock for the sound thread that moves only when the test says.
class ManualClock {
  public:
    SoundDevice::Clock::time_point now() const {
        return SoundDevice::Clock::time_point(SoundDevice::Clock::duration(at_.load()));
    }
    void advance(std::chrono::milliseconds by) {
        at_ += std::chrono::duration_cast<SoundDevice::Clock::duration>(by).count();
    }
    // What SoundDevice takes.
    SoundDevice::Now reader() {
        return [this] { return now(); };
    }

  private:
    // In the clock's ticks, from an hour past its epoch.
    std::atomic<SoundDevice::Clock::rep> at_{
        std::chrono::duration_cast<SoundDevice::Clock::duration>(std::chrono::hours(1)).count()};
};

// The events a SoundDevice reported, waited for from the test's thread.
class EventLog {
  public:
    void operator()(const DeviceEvent& event) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
            state_ = event.state;
        }
        changed_.notify_all();
    }
    // The first event of `kind` not taken yet (every earlier one is dropped), waiting up to
    // `timeout` for it.
    std::optional<DeviceEvent> take(DeviceEvent::Kind kind,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(2)) {
        std::unique_lock lock(mutex_);
        std::optional<DeviceEvent> found;
        changed_.wait_for(lock, timeout, [&] {
            while (!events_.empty()) {
                DeviceEvent e = events_.front();
                events_.pop_front();
                if (e.kind == kind) {
                    found = e;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // The device's state as last reported.
    DeviceState state() {
        std::lock_guard lock(mutex_);
        return state_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<DeviceEvent> events_;
    DeviceState state_ = DeviceState::resting;
};

}  // namespace tonnelix::test_support
