// The player screen alone, on a Player of its own: what the user does on it is asked of whoever
// listens, never done by the screen itself, and what the player says is shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "playback/audio_output.h"
#include "playback/duration_probe.h"
#include "playback/player.h"
#include "playback/player_screen.h"
#include "support/fake_sound_backend.h"
#include "support/workdir.h"

namespace tonnelix {
namespace {

using test_support::WorkdirTest;

class PlayerScreenTest : public WorkdirTest {
  public:  // the table of cases below drives the fixture
    void SetUp() override {
        WorkdirTest::SetUp();
        auto backend = std::make_unique<test_support::FakeSoundBackend>();
        fake_sound = backend.get();
        audio.emplace(std::move(backend), sound_clock.reader());
        player.emplace(*audio, [](const QString& file, std::stop_token stop) {
            return probe_audio_duration(file.toStdString(), std::move(stop));
        });
        screen = std::make_unique<PlayerScreen>(*player, nullptr);
        // Shown and active, as the screen's keys hold only in the active window.
        screen->show();
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    }
    void TearDown() override {
        screen.reset();
        player.reset();
        audio.reset();
        WorkdirTest::TearDown();
    }

    // Plays the fixture `name`, titled "Piste", until its length is known and the stream runs.
    void play(const char* name) {
        player->play(QString::fromStdString(fixture(name)), QStringLiteral("Piste"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->length() > 0; }, 2000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return audio->state() != DeviceState::resting; }, 2000));
        fake_sound->mix();
        fake_sound->mix();
        ASSERT_TRUE(QTest::qWaitFor([&] { return audio->state() == DeviceState::running; }, 2000));
    }
    // A key pressed and released on the control that has the focus, as a keyboard delivers it.
    void key(Qt::Key which) {
        screen->focus_play_button();
        QTest::keyClick(QApplication::focusWidget(), which);
    }

    test_support::ManualClock sound_clock;  // before the output, whose thread reads it
    std::optional<AudioOutput> audio;
    test_support::FakeSoundBackend* fake_sound = nullptr;
    std::optional<Player> player;
    std::unique_ptr<PlayerScreen> screen;
};

struct IntentCase {
    const char* name;
    std::function<void(PlayerScreenTest&)> act;
    // What the screen asks: at most one of these, with a seek's target.
    int toggles;
    std::optional<int> seek;
    int backs;
};

void PrintTo(const IntentCase& c, std::ostream* out) {
    *out << c.name;
}

class PlayerScreenIntentTest : public PlayerScreenTest,
                               public ::testing::WithParamInterface<IntentCase> {};

// Each request reaches the screen's signal once, and the player is left as it was: the screen
// plays nothing itself.
TEST_P(PlayerScreenIntentTest, AsksAndLeavesThePlayerAlone) {
    play("flac16.flac");
    player->seek_to(1);
    player->restart_loop();  // a tick puts the slider there
    ASSERT_EQ(screen->slider_value(), 1);
    QSignalSpy toggles(screen.get(), &PlayerScreen::toggle_play_asked);
    QSignalSpy seeks(screen.get(), &PlayerScreen::seek_asked);
    QSignalSpy backs(screen.get(), &PlayerScreen::library_asked);
    GetParam().act(*this);
    EXPECT_EQ(toggles.count(), GetParam().toggles);
    ASSERT_EQ(seeks.count(), GetParam().seek ? 1 : 0);
    if (GetParam().seek) {
        EXPECT_EQ(seeks.first().first().toInt(), *GetParam().seek);
    }
    EXPECT_EQ(backs.count(), GetParam().backs);
    EXPECT_EQ(player->status(), Player::Status::playing);
    EXPECT_NEAR(player->position(), 1, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerScreenIntentTest,
    ::testing::Values(
        IntentCase{"ThePauseButton", [](PlayerScreenTest& t) { t.screen->press_play_button(); }, 1,
                   std::nullopt, 0},
        IntentCase{"SpaceOnThePauseButton", [](PlayerScreenTest& t) { t.key(Qt::Key_Space); }, 1,
                   std::nullopt, 0},
        IntentCase{"TheBackButton", [](PlayerScreenTest& t) { t.screen->press_back_button(); }, 0,
                   std::nullopt, 1},
        IntentCase{"Escape", [](PlayerScreenTest& t) { t.key(Qt::Key_Escape); }, 0, std::nullopt,
                   1},
        // The slider is 0 to 2 for this track, at 1.
        IntentCase{"AStepOfTheSlider",
                   [](PlayerScreenTest& t) {
                       t.screen->move_slider(QAbstractSlider::SliderSingleStepAdd);
                   },
                   0, 2, 0},
        IntentCase{"ADragAsksOnceOnItsRelease",
                   [](PlayerScreenTest& t) { t.screen->drag_slider_to(0); }, 0, 0, 0},
        IntentCase{"RightStopsAtTheEnd", [](PlayerScreenTest& t) { t.key(Qt::Key_Right); }, 0, 2,
                   0},
        IntentCase{"LeftStopsAtTheStart", [](PlayerScreenTest& t) { t.key(Qt::Key_Left); }, 0, 0,
                   0},
        IntentCase{"HomeGoesToTheStart", [](PlayerScreenTest& t) { t.key(Qt::Key_Home); }, 0, 0,
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

// With nothing playing, the keys have nothing to move: no seek is asked.
TEST_F(PlayerScreenTest, TheKeysAskNoSeekWhileNothingPlays) {
    QSignalSpy seeks(screen.get(), &PlayerScreen::seek_asked);
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home}) key(k);
    EXPECT_EQ(seeks.count(), 0);
}

// What the player says shows at once: a track, a seek, a pause, its end.
TEST_F(PlayerScreenTest, ShowsWhatThePlayerSays) {
    EXPECT_EQ(screen->shown_title(), "");
    EXPECT_EQ(screen->shown_time(), "00:00 / 00:00");
    EXPECT_EQ(screen->button_text(), "Pause");
    EXPECT_EQ(screen->slider_maximum(), 100);

    play("flac16.flac");
    EXPECT_EQ(screen->shown_title(), "Piste");
    EXPECT_EQ(screen->slider_minimum(), 0);
    EXPECT_EQ(screen->slider_maximum(), 2);
    EXPECT_EQ(screen->shown_time(), "00:00 / 00:02");

    player->seek_to(1);
    EXPECT_EQ(screen->slider_description(), "00:01 sur 00:02");
    player->restart_loop();  // a tick
    EXPECT_EQ(screen->slider_value(), 1);
    EXPECT_EQ(screen->shown_time(), "00:01 / 00:02");

    player->pause();
    EXPECT_EQ(screen->button_text(), "Reprendre");
    player->toggle();
    EXPECT_EQ(screen->button_text(), "Pause");

    player->stop();
    EXPECT_EQ(screen->slider_value(), 0);
    EXPECT_EQ(screen->shown_time(), "00:00 / 00:02");
    EXPECT_EQ(screen->slider_description(), "00:00 sur 00:02");
    EXPECT_EQ(screen->button_text(), "Play");
}

}  // namespace
}  // namespace tonnelix
