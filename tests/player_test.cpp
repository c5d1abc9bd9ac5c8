#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include <QSignalSpy>
#include <QTest>
#include <optional>

#include "playback/audio_output.h"
#include "playback/duration_probe.h"
#include "playback/player.h"
#include "support/fake_sound_backend.h"
#include "support/workdir.h"

namespace tonnelix {
namespace {

using test_support::WorkdirTest;
using Status = Player::Status;

// The model on the real audio output (SDL's dummy driver plays in real time), with no widget.
class PlayerTest : public WorkdirTest {
  protected:
    void SetUp() override {
        WorkdirTest::SetUp();
        audio.emplace();
        player.emplace(*audio, [](const QString& file, std::stop_token stop) {
            return probe_audio_duration(file.toStdString(), std::move(stop));
        });
    }
    void TearDown() override {
        player.reset();
        audio.reset();
        WorkdirTest::TearDown();
    }
    // The player again, on a FakeSoundBackend whose mixes and clock the test gives.
    void use_fake_sound() {
        player.reset();
        audio.reset();
        auto backend = std::make_unique<test_support::FakeSoundBackend>();
        fake_sound = backend.get();
        audio.emplace(std::move(backend), sound_clock.reader());
        player.emplace(*audio, [](const QString& file, std::stop_token stop) {
            return probe_audio_duration(file.toStdString(), std::move(stop));
        });
    }
    static QString track(const char* name) { return QString::fromStdString(fixture(name)); }

    test_support::ManualClock sound_clock;  // before the output, whose thread reads it
    std::optional<AudioOutput> audio;
    test_support::FakeSoundBackend* fake_sound = nullptr;
    std::optional<Player> player;
};

TEST_F(PlayerTest, EveryControlMovesTheStatusAsThePauseButtonWould) {
    // Each step: what is done, then the status, whether the stream is live and whether the output
    // rests (its device closed, since nothing plays; a pause keeps it, so that a resume goes on
    // with the very next sample) afterwards.
    struct Step {
        const char* what;
        std::function<void(Player&)> act;
        Status status;
        bool active;
        bool resting;
    };
    use_fake_sound();  // the test runs the mixes: a busy machine cannot starve them
    ASSERT_TRUE(audio->is_resting()) << "before any track";
    const Step steps[] = {
        {"play", [](Player& p) { p.play(track("flac16.flac"), "Piste"); }, Status::playing, true,
         false},
        {"pause", [](Player& p) { p.pause(); }, Status::paused, true, false},
        {"pause again", [](Player& p) { p.pause(); }, Status::paused, true, false},
        {"play resumes", [](Player& p) { p.play_or_resume(); }, Status::playing, true, false},
        {"play again", [](Player& p) { p.play_or_resume(); }, Status::playing, true, false},
        {"toggle", [](Player& p) { p.toggle(); }, Status::paused, true, false},
        {"stop", [](Player& p) { p.stop(); }, Status::stopped, false, true},
        {"stop again", [](Player& p) { p.stop(); }, Status::stopped, false, true},
        {"pause while stopped", [](Player& p) { p.pause(); }, Status::stopped, false, true},
        {"play starts it again", [](Player& p) { p.play_or_resume(); }, Status::playing, true,
         false},
        {"stop", [](Player& p) { p.stop(); }, Status::stopped, false, true},
        {"toggle starts it again", [](Player& p) { p.toggle(); }, Status::playing, true, false},
    };
    for (const Step& step : steps) {
        step.act(*player);
        EXPECT_EQ(player->status(), step.status) << step.what;
        EXPECT_EQ(audio->is_active(), step.active) << step.what;
        // Rested and woken by the sound thread, which says so through the event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return audio->is_resting() == step.resting; }, 2000))
            << step.what;
        EXPECT_TRUE(player->has_track()) << step.what;
    }
    // Woken, the output plays on: the position moves.
    const double before = player->position();
    fake_sound->mix();
    fake_sound->mix();
    ASSERT_TRUE(QTest::qWaitFor([&] { return audio->state() == DeviceState::running; }, 2000));
    fake_sound->play_for(0.3);
    EXPECT_GT(player->position(), before + 0.1);
    EXPECT_LT(player->position(), 0.5);  // started again from its start
}

TEST_F(PlayerTest, BeforeAnyTrackOnlyThePauseButtonDoesAnything) {
    QSignalSpy status(&*player, &Player::statusChanged);
    player->play_or_resume();
    player->pause();
    player->stop();
    EXPECT_EQ(status.count(), 0);
    EXPECT_FALSE(player->has_track());
    player->toggle();  // a pause request with nothing loaded: the flag, not the status
    EXPECT_TRUE(player->paused());
    EXPECT_EQ(player->status(), Status::stopped);
    EXPECT_EQ(status.count(), 1);
}

TEST_F(PlayerTest, ATrackThatWillNotPlayLeavesNothingLoaded) {
    ASSERT_TRUE(player->play(track("cbr.mp3"), "Bonne"));
    QSignalSpy failed(&*player, &Player::failed);
    QSignalSpy ended(&*player, &Player::ended);
    // Refused on the sound thread, which says so through the event loop.
    player->play(track("text.mp3"), "Texte");
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() > 0; }, 2000));
    QTest::qWait(100);  // and says it once
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), track("text.mp3"));
    EXPECT_FALSE(failed.at(0).at(1).toString().isEmpty()) << "the decoder's reason is carried";
    EXPECT_EQ(ended.count(), 0);
    EXPECT_EQ(player->status(), Status::stopped);
    EXPECT_TRUE(QTest::qWaitFor([&] { return audio->is_resting(); }, 2000));  // nothing plays
    EXPECT_FALSE(player->has_track());
    EXPECT_EQ(player->length(), 0);
    EXPECT_EQ(player->title(), "Texte");
    EXPECT_FALSE(audio->is_active());
    EXPECT_FALSE(player->loop_running());
}

TEST_F(PlayerTest, SeeksAreClampedAtTheStartAndEndTheTrackPastItsEnd) {
    player->play(track("flac16.flac"), "Piste");
    // Probed off the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->length() > 0; }, 2000));
    QSignalSpy seeked(&*player, &Player::seeked);
    QSignalSpy ended(&*player, &Player::ended);
    player->seek_to(1.5);
    EXPECT_NEAR(player->position(), 1.5, 0.1);
    player->seek_to(-40);
    EXPECT_LT(player->position(), 0.1);
    ASSERT_EQ(seeked.count(), 2);
    EXPECT_EQ(seeked.at(0).at(0).toDouble(), 1.5);
    EXPECT_EQ(seeked.at(1).at(0).toDouble(), 0.0);

    player->seek_to(2.0);  // the whole length: the end
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(seeked.count(), 2);
    EXPECT_EQ(player->status(), Status::stopped);
    EXPECT_FALSE(audio->is_active());
    EXPECT_THROW(player->seek_to(1), std::runtime_error);  // nothing loaded in the stream now
}

TEST_F(PlayerTest, TheEndIsNoticedByATickAndSaidOnce) {
    player->play(track("tone_half_second.wav"), "Court");
    QSignalSpy ended(&*player, &Player::ended);
    QSignalSpy status(&*player, &Player::statusChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() > 0; }, 2500));
    QTest::qWait(1100);  // no tick comes after the end
    EXPECT_EQ(ended.count(), 1);
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).value<Status>(), Status::stopped);
    EXPECT_FALSE(player->loop_running());
    EXPECT_TRUE(QTest::qWaitFor([&] { return audio->is_resting(); }, 2000));
}

TEST_F(PlayerTest, VolumeOutsideZeroToOneChangesNothing) {
    QSignalSpy changed(&*player, &Player::volumeChanged);
    ASSERT_TRUE(player->set_volume(0.5));
    EXPECT_NEAR(player->volume(), 0.5, 0.01);
    EXPECT_EQ(changed.count(), 1);
    for (double bad : {-1.0, 7.0, 1.0001, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(player->set_volume(bad)) << bad;
    }
    EXPECT_NEAR(player->volume(), 0.5, 0.01);
    EXPECT_EQ(changed.count(), 1);
    player->play(track("cbr.mp3"), "Piste");  // kept for the next track
    EXPECT_NEAR(player->volume(), 0.5, 0.01);
    player->set_volume(1.0);
}

// A probe stuck on a dead disk: it ends only once the test lets it, whatever stop is asked.
class StuckProbe {
  public:
    double operator()(const QString&, std::stop_token) {
        std::unique_lock lock(mutex_);
        ++running_;
        most_at_once_ = std::max(most_at_once_, running_);
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
        --running_;
        return 0;
    }
    void wait_running() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return running_ > 0; });
    }
    int most_at_once() {
        std::lock_guard lock(mutex_);
        return most_at_once_;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int running_ = 0;
    int most_at_once_ = 0;
    bool released_ = false;
};

// The probes run on the player's own thread: plays whose probes never return cost that one
// thread, and the player goes (as a close takes it down) without waiting for any of them.
TEST_F(PlayerTest, AProbeStuckOnTheDiskCostsOneThreadAndNeverHoldsTheClose) {
    auto stuck = std::make_shared<StuckProbe>();
    player.reset();
    player.emplace(*audio, [stuck](const QString& file, std::stop_token stop) {
        return (*stuck)(file, stop);
    });
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(player->play(track("cbr.mp3"), "Piste"));
    stuck->wait_running();
    EXPECT_TRUE(player->probing());
    player.reset();  // returns: this test would hang otherwise
    EXPECT_EQ(stuck->most_at_once(), 1);
    stuck->release();  // the thread left behind ends, and posts to no one
    QTest::qWait(50);
}

}  // namespace
}  // namespace tonnelix
