#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

#include "library/title_list_model.h"
#include "playback/format_time.h"
#include "support/app_fixture.h"
#include "support/screen_controls.h"
#include "support/system.h"
#include "ui/elided_label.h"

namespace tonnelix {
namespace {

using test_support::AppTest;
using test_support::ShownMessage;

struct TimeCase {
    const char* name;
    double seconds;
    const char* text;
};

// CTest lists the case by what it checks.
void PrintTo(const TimeCase& c, std::ostream* out) {
    *out << c.name;
}

class FormatTimeTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(FormatTimeTest, GivesMinutesAndSecondsOfTheWholeSeconds) {
    EXPECT_EQ(format_time(GetParam().seconds), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTimeTest,
    ::testing::Values(TimeCase{"Zero", 0, "00:00"}, TimeCase{"FractionTruncated", 59.9, "00:59"},
                      TimeCase{"OverAMinute", 61, "01:01"}, TimeCase{"Minutes", 754, "12:34"},
                      TimeCase{"ThreeDigitMinutes", 100 * 60 + 5, "100:05"},
                      TimeCase{"TrackLength", 185.7, "03:05"},
                      TimeCase{"UnderASecond", 0.999, "00:00"}, TimeCase{"Negative", -3, "00:00"},
                      TimeCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), "00:00"},
                      TimeCase{"Huge", 1e300, "16666666666666:40"}),
    [](const auto& info) { return std::string(info.param.name); });

// The slider counts whole seconds in an int: a length a hostile header claims must not wrap.
TEST(WholeSecondsTest, TruncatesAndStaysWithinAnInt) {
    EXPECT_EQ(whole_seconds(0), 0);
    EXPECT_EQ(whole_seconds(59.9), 59);
    EXPECT_EQ(whole_seconds(-3), 0);
    EXPECT_EQ(whole_seconds(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(whole_seconds(6.9e10), std::numeric_limits<int>::max());
    EXPECT_EQ(whole_seconds(std::numeric_limits<double>::infinity()),
              std::numeric_limits<int>::max());
}

// Real playback on SDL's dummy driver, which consumes audio in real time.
class AppPlaybackTest : public AppTest {
  protected:
    // Adds a fixture to the library under `title`, as a copy in the working directory.
    QString add(const QString& title, const std::string& fixture_name) {
        std::string copy = path(title.toStdString() + "_" + fixture_name);
        std::filesystem::copy_file(fixture(fixture_name), copy);
        store->add_song(title.toStdString(), copy);
        return QString::fromStdString(copy);
    }

    void double_click(const QString& title) {
        for (int row = 0; row < app->library_model->rowCount(); ++row) {
            if (app->library_model->title(row) != title) continue;
            QRect rect = app->library_listbox->visualRect(app->library_model->index(row));
            // As the window system delivers it: a click, then the second press as a double click.
            QTest::mouseClick(app->library_listbox->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(app->library_listbox->viewport(), Qt::LeftButton, {}, rect.center());
            return;
        }
        FAIL() << "no row " << title.toStdString();
    }

    // Waits until `done` holds, for at most `ms` milliseconds.
    template <typename Done>
    bool wait_for(Done done, int ms) {
        return QTest::qWaitFor(done, ms);
    }

    long long position() const { return audio->position_ms(); }
};

// A title longer than the player screen is wide ends with "…" where the width ends, never cut
// in the middle of a letter; the label keeps the whole title for a screen reader.
TEST_F(AppPlaybackTest, ALongTitleIsElidedOnThePlayerScreen) {
    const QString title = QStringLiteral(
        "Une très longue chanson dont le titre ne tient jamais sur une seule ligne du lecteur, "
        "même sur un écran large");
    add(title, "flac16.flac");
    start();
    root->show();
    double_click(title);
    ASSERT_TRUE(app->player_screen()->isVisible());
    auto* label = test_support::control_of<ElidedLabel>(app->player_screen(), "song_title");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), title);
    const QString shown = label->shown_text();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(title.startsWith(shown.chopped(1)));
    EXPECT_GT(shown.size(), 10);
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    // A title that fits is shown whole.
    label->setText(QStringLiteral("Deux"));
    EXPECT_EQ(label->shown_text(), QStringLiteral("Deux"));
}

TEST_F(AppPlaybackTest, ADoubleClickPlaysTheTitleOnThePlayerScreen) {
    add("Deux secondes", "flac16.flac");
    start();
    root->show();
    double_click("Deux secondes");
    EXPECT_TRUE(app->player_screen()->isVisible());
    EXPECT_FALSE(app->main_frame->isVisible());
    EXPECT_EQ(app->player_screen()->shown_title(), "Deux secondes");
    // The length is probed off the event loop, and shown as soon as it is known.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return app->player_screen()->shown_time() == "00:00 / 00:02"; }, 2000))
        << app->player_screen()->shown_time().toStdString();
    EXPECT_EQ(app->player_screen()->slider_maximum(), 2);
    EXPECT_EQ(app->player_screen()->button_text(), "Pause");
    EXPECT_TRUE(app->player->playing());
    EXPECT_FALSE(app->player->paused());
    EXPECT_TRUE(audio->is_active());
}

// On the fake sound, whose mixes the test runs: what the mixer makes of a pause is the real-sound
// tests' (APauseIsAGapOfSilence…); here, that the button's pause and resume reach the stream.
TEST_F(AppPlaybackTest, PauseHoldsThePositionAndResumeGoesOn) {
    use_fake_sound();
    add("Piste", "cbr.mp3");
    start();
    app->play_song_by_title("Piste");
    ASSERT_TRUE(sound_runs(0.4));
    app->player_screen()->press_play_button();
    EXPECT_EQ(app->player_screen()->button_text(), "Reprendre");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake_sound->paused(); }, 2000));
    long long held = position();
    EXPECT_GT(held, 200);
    fake_sound->play_for(0.4);
    EXPECT_NEAR(position(), held, 50);
    app->player_screen()->press_play_button();
    EXPECT_EQ(app->player_screen()->button_text(), "Pause");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake_sound->paused(); }, 2000));
    fake_sound->play_for(0.3);
    EXPECT_GT(position(), held + 150);
}

TEST_F(AppPlaybackTest, TheSliderSeeksOnlyWhenTheUserMovesIt) {
    add("Piste", "flac16.flac");
    start();
    app->play_song_by_title("Piste");
    // The slider has its range once the length is known (probed off the event loop).
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->player_screen()->slider_maximum() == 2; }, 2000));
    app->player_screen()->move_slider(QAbstractSlider::SliderSingleStepAdd);  // a key press
    EXPECT_GE(position(), 1000);
    EXPECT_LT(position(), 1500);
    emit app->player->progressed(0);  // a tick's road onto the slider: no seek
    EXPECT_EQ(app->player_screen()->slider_value(), 0);
    EXPECT_GE(position(), 1000);
    // The next tick shows the stream's own position, after the seek.
    app->update_progress();
    EXPECT_EQ(app->player_screen()->shown_time(), "00:01 / 00:02");
}

TEST_F(AppPlaybackTest, ASecondTrackStopsTheFirst) {
    add("Un", "cbr.mp3");
    add("Deux", "vbr_xing.mp3");
    start();
    app->play_song_by_title("Un");
    QTest::qWait(500);
    app->play_song_by_title("Deux");
    EXPECT_EQ(app->player_screen()->shown_title(), "Deux");
    EXPECT_LT(position(), 200);  // the new track, from its start
    EXPECT_TRUE(app->player->loop_running());
}

TEST_F(AppPlaybackTest, AShortTracksEndResetsThePlayerAndPlayStartsItAgain) {
    add("Court", "tone_half_second.wav");
    start();
    app->play_song_by_title("Court");
    ASSERT_TRUE(app->player->playing());
    ASSERT_TRUE(wait_for([&] { return !app->player->playing(); }, 2500));
    EXPECT_EQ(app->player_screen()->button_text(), "Play");
    EXPECT_EQ(app->player_screen()->slider_value(), 0);
    EXPECT_EQ(app->player_screen()->shown_time(), "00:00 / 00:00");
    EXPECT_FALSE(audio->is_active());

    app->player_screen()->press_play_button();
    EXPECT_TRUE(app->player->playing());
    EXPECT_EQ(app->player_screen()->button_text(), "Pause");
    EXPECT_LT(position(), 200);
}

TEST_F(AppPlaybackTest, AStopLeavesTheScreenIdleAndPlayStartsTheTrackAgain) {
    add("Piste", "flac16.flac");
    start();
    app->play_song_by_title("Piste");
    QTest::qWait(300);
    app->player->stop();  // as the desktop's media controls stop it
    EXPECT_EQ(app->player_screen()->shown_time(), "00:00 / 00:02");
    EXPECT_EQ(app->player_screen()->slider_value(), 0);
    EXPECT_EQ(app->player_screen()->button_text(), "Play");
    EXPECT_FALSE(audio->is_active());
    EXPECT_FALSE(app->player->loop_running());
    app->player_screen()->press_play_button();
    EXPECT_EQ(app->player_screen()->button_text(), "Pause");
    EXPECT_TRUE(audio->is_active());
    EXPECT_LT(position(), 200);
}

// On the fake sound: the loop's tick is stepped while paused, and the track reaches its end only
// when the test plays it there.
TEST_F(AppPlaybackTest, AResumeAfterTheLoopEndedStillNoticesTheEnd) {
    use_fake_sound();
    add("Piste", "tone_one_and_half.WAV");
    start();
    app->play_song_by_title("Piste");
    ASSERT_TRUE(sound_runs(0.2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->player->length() > 1; }, 2000));  // probed
    app->player_screen()->press_play_button();                                      // pause
    app->update_progress();  // a tick finds it paused and the loop ends
    EXPECT_FALSE(app->player->loop_running());
    app->player_screen()->press_play_button();  // resume
    EXPECT_TRUE(app->player->loop_running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake_sound->paused(); }, 2000));
    fake_sound->play_for(1.4);  // past the track's 1.5 s
    // The resumed loop's own next tick finds the end.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return app->player_screen()->button_text() == "Play"; }, 10000));
    EXPECT_FALSE(app->player->playing());
}

TEST_F(AppPlaybackTest, SwitchingScreensLeavesPlaybackAlone) {
    use_fake_sound();
    add("Piste", "cbr.mp3");
    start();
    root->show();
    app->play_song_by_title("Piste");
    app->player_screen()->press_back_button();
    EXPECT_TRUE(app->main_frame->isVisible());
    EXPECT_FALSE(app->player_screen()->isVisible());
    ASSERT_TRUE(sound_runs(0.3));
    EXPECT_TRUE(audio->is_active());
    EXPECT_GT(position(), 200);
    app->go_to_player_button->click();
    EXPECT_TRUE(app->player_screen()->isVisible());
    EXPECT_TRUE(app->player->playing());
}

TEST_F(AppPlaybackTest, TheScreenCanBeShownBeforeAnythingPlayed) {
    start();
    root->show();
    app->go_to_player_button->click();
    EXPECT_TRUE(app->player_screen()->isVisible());
    EXPECT_EQ(app->player_screen()->shown_title(), "");
    EXPECT_EQ(app->player_screen()->shown_time(), "00:00 / 00:00");
    EXPECT_EQ(app->player_screen()->slider_value(), 0);
}

TEST_F(AppPlaybackTest, ALengthTheProbeCannotReadComesFromTheStream) {
    std::filesystem::copy_file(fixture("cbr.mp3"), "song.mpga");
    start();
    ::testing::internal::CaptureStdout();
    app->play_song(QString::fromStdString(path("song.mpga")), "Ogg");
    // The probe runs off the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->player->probing(); }, 2000));
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Format de fichier non supporté"), std::string::npos);
    EXPECT_TRUE(app->player->playing());  // not stopped at the first tick
    // Known once the stream runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->player_screen()->slider_maximum() == 2; }, 2000));
    EXPECT_TRUE(app->player->playing());
}

struct UnplayableCase {
    const char* name;
    const char* fixture;  // nullptr: a path made by `make` (to nothing when there is none)
    // Makes what the stored path names now, from the path; none: nothing is there.
    std::function<void(const std::string& path)> make = {};
    const char* ending = ".mp3";
};

// CTest lists the case by what it checks.
void PrintTo(const UnplayableCase& c, std::ostream* out) {
    *out << c.name;
}

class UnplayableTest : public AppPlaybackTest,
                       public ::testing::WithParamInterface<UnplayableCase> {};

TEST_P(UnplayableTest, ShowsTheErrorAndLeavesThePlayerIdle) {
    QString file = GetParam().fixture
                       ? add("Piste", GetParam().fixture)
                       : QString::fromStdString(path(std::string("Piste") + GetParam().ending));
    if (!GetParam().fixture) {
        if (GetParam().make) GetParam().make(file.toStdString());
        store->add_song("Piste", file.toStdString());
    }
    add("Bonne", "cbr.mp3");
    start();
    app->play_song_by_title("Bonne");
    QTest::qWait(200);
    ::testing::internal::CaptureStdout();
    app->play_song_by_title("Piste");
    // What the decoder refuses comes back from the sound thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.empty(); }, 3000));
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The terminal says why: the decoder's own reason follows the file's name (after the length
    // probe's own line, for a file the decoder opens only to refuse).
    const std::string line = "Impossible de lire le fichier : " + file.toStdString() + " : ";
    const std::size_t at = out.find(line);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_GT(out.size(), at + line.size() + 1) << "no reason after the file's name: " << out;
    EXPECT_NE(out[at + line.size()], '\n') << "no reason after the file's name: " << out;
    EXPECT_EQ(dialogs.messages,
              (std::vector<ShownMessage>{
                  {MessageKind::error, "Erreur", "Impossible de lire le fichier : " + file}}));
    EXPECT_EQ(app->player_screen()->shown_time(), "00:00 / 00:00");
    EXPECT_EQ(app->player_screen()->slider_value(), 0);
    EXPECT_EQ(app->player_screen()->button_text(), "Play");
    EXPECT_FALSE(app->player->playing());
    EXPECT_FALSE(audio->is_active());  // the earlier track is stopped too
    EXPECT_FALSE(app->player->loop_running());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnplayableTest,
    ::testing::Values(
        UnplayableCase{"text", "text.mp3"}, UnplayableCase{"missing", nullptr},
        UnplayableCase{"truncated_wav", "truncated.wav"}, UnplayableCase{"flac32", "flac32.flac"},
        // Paths that became something else since they were stored: none of
        // them may hold the window, whatever its size or kind.
        UnplayableCase{"fifo", nullptr,
                       [](const std::string& p) { ASSERT_TRUE(test_support::make_fifo(p)); }},
        UnplayableCase{"folder", nullptr,
                       [](const std::string& p) { std::filesystem::create_directory(p); }, ".wav"},
        UnplayableCase{"two_gigabytes_of_zeros", nullptr,
                       [](const std::string& p) {
                           std::ofstream(p).close();
                           std::filesystem::resize_file(p, 2ull << 30);
                       },
                       ".flac"},
        UnplayableCase{"a_wave_named_flac", nullptr,
                       [](const std::string& p) {
                           std::filesystem::copy_file(TONNELIX_FIXTURES "/tone_half_second.wav", p);
                       },
                       ".flac"},
        // Its first bytes on the disk, not in memory: the sound thread reads them, and refuses it
        // as the event loop would have.
        UnplayableCase{"a_wave_named_flac_on_the_disk", nullptr,
                       [](const std::string& p) {
                           std::filesystem::copy_file(TONNELIX_FIXTURES "/tone_half_second.wav", p);
                           test_support::drop_from_memory(p);
                       },
                       ".flac"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppPlaybackTest, ATitleThatLeftTheLibraryIsReportedOnDoubleClick) {
    add("Partie", "cbr.mp3");
    start();
    store->remove_song("Partie");  // behind the list's back: the row is stale
    ::testing::internal::CaptureStderr();
    double_click("Partie");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("select_song"), std::string::npos) << err;
    EXPECT_FALSE(app->player->playing());
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace tonnelix
