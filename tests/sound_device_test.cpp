// The sound thread's one state machine on a backend that plays nothing: which calls reach the
// device in each state, and what is reported back. The same behaviours on a real server are in
// real_sound_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "playback/sound_device.h"
#include "support/fake_sound_backend.h"

namespace tonnelix {
namespace {

using test_support::EventLog;
using test_support::FakeSoundBackend;
using Kind = DeviceEvent::Kind;
using Calls = std::vector<std::string>;
using namespace std::chrono_literals;

class SoundDeviceTest : public ::testing::Test {
  protected:
    SoundDeviceTest() {
        auto owned = std::make_unique<FakeSoundBackend>();
        backend = owned.get();
        device = std::make_unique<SoundDevice>(
            std::move(owned), [this](const DeviceEvent& e) { events(e); }, clock.reader());
    }

    // True once `done` holds, checked every millisecond for up to `timeout`.
    template <class F>
    static bool wait_for(F done, std::chrono::milliseconds timeout = 2s) {
        const auto give_up = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    bool in(DeviceState state) {
        return wait_for([&] { return events.state() == state; });
    }
    bool called(const std::string& call) {
        return wait_for([&] {
            const Calls c = backend->calls();
            return std::find(c.begin(), c.end(), call) != c.end();
        });
    }
    // Mixes every 20 ms of the device's clock, as a running device does, until `done` holds or
    // `timeout` of that clock passed; each mix is let through the sound thread before the next.
    template <class F>
    bool mix_until(F done, std::chrono::milliseconds timeout) {
        for (std::chrono::milliseconds passed{0}; passed <= timeout; passed += 20ms) {
            if (done()) return true;
            clock.advance(20ms);
            mix_seen();
        }
        return done();
    }
    // A mix, once the sound thread has taken it in: it carries out a command sent after it, then
    // steps, and a second command is carried out only once that step has ended.
    void mix_seen() {
        backend->mix();
        for (int round = 0; round < 2; ++round) {
            device->set_volume(1.0);
            ASSERT_TRUE(
                wait_for([&] { return device->commands_done() == device->commands_sent(); }));
        }
    }
    // Starts track 1 and lets the device run its two mixes of silence.
    void start_running(double seconds = 0) {
        device->start(1, "a.flac", seconds);
        ASSERT_TRUE(in(DeviceState::waking));
        backend->mix();
        backend->mix();
        ASSERT_TRUE(events.take(Kind::started));
        ASSERT_EQ(events.state(), DeviceState::running);
    }

    EventLog events;
    test_support::ManualClock clock;  // before the device, whose thread reads it
    FakeSoundBackend* backend = nullptr;
    std::unique_ptr<SoundDevice> device;
};

TEST_F(SoundDeviceTest, ATrackWakesTheDeviceAndPlaysOnlyOnceTheServerRunsItsSilence) {
    device->start(1, "a.flac", 0);
    ASSERT_TRUE(in(DeviceState::waking));
    backend->mix();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(backend->calls(), (Calls{"open", "load a.flac 0"})) << "played after one mix";
    backend->mix();
    const auto started = events.take(Kind::started);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->track, 1u);
    EXPECT_EQ(started->seconds, 10) << "the stream's length";
    EXPECT_EQ(backend->calls(), (Calls{"open", "load a.flac 0", "play"}));
}

TEST_F(SoundDeviceTest, ANewTrackOnARunningDevicePlaysAtOnce) {
    start_running();
    device->start(2, "b.wav", 1.5);
    const auto started = events.take(Kind::started);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->track, 2u);
    EXPECT_EQ(backend->calls(),
              (Calls{"open", "load a.flac 0", "play", "load b.wav 1500", "play"}));
}

TEST_F(SoundDeviceTest, NoOutputAndARefusedFileAreReportedAndLeaveTheDeviceClosed) {
    backend->no_output = "pas de serveur";
    device->start(1, "a.flac", 0);
    const auto none = events.take(Kind::unavailable);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->reason, "pas de serveur");
    EXPECT_EQ(backend->calls(), (Calls{"open"}));

    backend->no_output.reset();
    backend->refused = "pas du FLAC";
    device->start(2, "b.flac", 0);
    const auto failed = events.take(Kind::failed);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->track, 2u);
    EXPECT_EQ(failed->reason, "pas du FLAC");
    EXPECT_EQ(failed->state, DeviceState::resting);
    EXPECT_EQ(backend->calls(), (Calls{"open", "open", "load b.flac 0", "close"}));
}

TEST_F(SoundDeviceTest, AnEndIsReportedThenTheTailIsHeardBeforeTheDeviceRests) {
    start_running();
    backend->run_out();
    ASSERT_TRUE(events.take(Kind::ended));
    EXPECT_EQ(events.state(), DeviceState::draining);
    clock.advance(SoundDevice::kTail / 2);
    mix_seen();
    EXPECT_EQ(events.state(), DeviceState::draining) << "rested before the tail was heard";
    clock.advance(SoundDevice::kTail / 2);
    backend->wake();
    ASSERT_TRUE(in(DeviceState::resting));
    EXPECT_EQ(backend->calls().back(), "close");
}

TEST_F(SoundDeviceTest, AStopRestsAndADrainOfAPausedTrackStopsIt) {
    start_running();
    device->stop();
    ASSERT_TRUE(in(DeviceState::resting));
    start_running();
    device->pause();
    device->drain();
    ASSERT_TRUE(in(DeviceState::resting));
    EXPECT_FALSE(events.take(Kind::ended, 100ms));
}

TEST_F(SoundDeviceTest, ALongPauseRestsTheDeviceAndTheResumeGoesOnFromTheSameSample) {
    start_running();
    backend->mix(2.25, 2.2);
    device->pause();
    ASSERT_TRUE(called("pause"));
    // The device still mixes silence while paused.
    const auto rested = [&] { return events.state() != DeviceState::running; };
    EXPECT_FALSE(mix_until(rested, SoundDevice::kPauseBeforeRest / 2))
        << "a short pause keeps the device";
    ASSERT_TRUE(mix_until(rested, SoundDevice::kPauseBeforeRest));
    EXPECT_EQ(events.state(), DeviceState::resting);
    device->resume();
    ASSERT_TRUE(in(DeviceState::waking));
    backend->mix();
    backend->mix();
    ASSERT_TRUE(events.take(Kind::started));
    const Calls c = backend->calls();
    EXPECT_EQ(Calls(c.end() - 5, c.end()),
              (Calls{"unload", "close", "open", "load a.flac 2250", "play"}));
}

TEST_F(SoundDeviceTest, ALostDeviceIsClosedWithWhereTheTrackWasHeardAndTheNextStartOpensIt) {
    start_running();
    backend->mix(1.6, 1.5);
    backend->lose();
    const auto lost = events.take(Kind::lost);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->seconds, 1.5) << "where it was heard, not where the mixer was";
    EXPECT_EQ(lost->reason, "faux : périphérique perdu");
    EXPECT_EQ(lost->state, DeviceState::lost);
    EXPECT_EQ(backend->calls().back(), "close");
    start_running(1.5);
}

TEST_F(SoundDeviceTest, AnOpenDeviceThatStopsMixingIsLost) {
    start_running();
    mix_seen();  // mixing steadily now
    // A server gone without a word: no more mixes, and no error either.
    clock.advance(SoundDevice::kMostBetweenMixes - 1ms);
    backend->wake();
    EXPECT_FALSE(events.take(Kind::lost, 100ms)) << "lost before its time";
    clock.advance(1ms);
    backend->wake();
    ASSERT_TRUE(events.take(Kind::lost));
    EXPECT_EQ(events.state(), DeviceState::lost);
}

TEST_F(SoundDeviceTest, ASeekWhileWakingLoadsTheTrackAgainFromThere) {
    device->start(1, "a.flac", 0);
    ASSERT_TRUE(in(DeviceState::waking));
    device->seek(3);
    ASSERT_TRUE(called("seek 3000"));
    backend->mix();
    backend->mix();
    ASSERT_TRUE(events.take(Kind::started));
}

}  // namespace
}  // namespace tonnelix
