// The program's sound where it comes out: a private PulseAudio with a null sink, its monitor
// recorded and compared with the file, sample by sample, and the media controls on a private
// session bus driven by playerctl.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/startup.h"
#include "desktop/media_controls.h"
#include "support/app_fixture.h"
#include "support/private_bus.h"
#include "support/sound_compare.h"
#include "support/sound_server.h"

namespace tonnelix {
namespace {

using test_support::AppHarness;
using test_support::decode_reference;
using test_support::describe;
using test_support::ends_with;
using test_support::find_stretches;
using test_support::frames_of;
using test_support::kRate;
using test_support::make_noise;
using test_support::Samples;
using test_support::SoundServer;
using test_support::Stretch;
using test_support::WorkdirTest;
using test_support::write_sound_file;

const QString kBusConnection = QStringLiteral("real-sound");

// The recording holds the file once, whole: one stretch, from its first frame to its last.
::testing::AssertionResult is_the_whole_file(const std::vector<Stretch>& s, const Samples& file) {
    if (s.size() == 1 && s[0].from == 0 && s[0].length == frames_of(file)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "not the " << frames_of(file) << " frames of the file "
                                         << "once: " << describe(s);
}

class RealSoundTest : public WorkdirTest, public AppHarness {
  protected:
    void SetUp() override {
        WorkdirTest::SetUp();
        server.emplace(path(""));
        ASSERT_TRUE(server->start(recorded())) << server->error;
        server->use_in_this_process();
        open();
        start();
    }
    void TearDown() override {
        controls.reset();
        QDBusConnection::disconnectFromBus(kBusConnection);
        if (bus.state() != QProcess::NotRunning) {
            bus.kill();
            bus.waitForFinished();
        }
        stop();
        server.reset();
        WorkdirTest::TearDown();
    }

    // False for a test of the sink itself: a recorder keeps it running.
    virtual bool recorded() const { return true; }

    // Writes `seconds` of noise as `name` (its ending says the format), stores it in the library
    // under `title`, and gives back what a player must make of it.
    Samples add_noise_song(const std::string& name, double seconds, const QString& title) {
        const std::string file = path(name);
        EXPECT_TRUE(write_sound_file(file, make_noise(seconds, 7)));
        app->songs.add_song(title, QString::fromStdString(file));
        app->load_library();
        return decode_reference(file);
    }

    // Puts the program's media controls on a private session bus, as a desktop has them.
    void start_bus() {
        address = test_support::start_private_bus(bus);
        ASSERT_FALSE(address.isEmpty()) << "dbus-daemon is missing";
        controls = std::make_unique<MediaControls>(*app->commands);
        controls->register_on(QDBusConnection::connectToBus(address, kBusConnection));
    }

    // playerctl on that bus, run while the event loop goes on answering it; what it printed.
    QString playerctl(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("playerctl"), QStringList{"-p", "tonnelix"} + args);
        EXPECT_TRUE(p.waitForStarted()) << "playerctl is missing";
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    bool wait_for_end(int timeout_ms) {
        return QTest::qWaitFor([&] { return !app->player->playing(); }, timeout_ms);
    }

    // Records until the file's last frames have come out of the sink (scaled by `scale`, to
    // within `tolerance` per sample), then a moment of silence: the end is waited for by its
    // sound, however late the start was. The recording, whole or not.
    Samples record_to_the_end(const Samples& file, double scale = 1.0, int tolerance = 0) {
        const auto heard_the_end = [&](const Samples& recording) {
            return ends_with(recording, file, scale, tolerance);
        };
        EXPECT_TRUE(server->record_until(heard_the_end, 30000)) << "the file's end never came";
        return server->stop_recording();
    }

    // Plays the title from the library to its end while recording; the recording.
    Samples record_whole_play(const QString& title, const Samples& file, double scale,
                              int tolerance) {
        server->start_recording();
        app->play_song_by_title(title);
        EXPECT_TRUE(app->player->playing());
        const Samples recording = record_to_the_end(file, scale, tolerance);
        EXPECT_TRUE(wait_for_end(3000));
        return recording;
    }

    // Moves the slider as a user's drag does, released at `seconds`.
    void drag_slider_to(int seconds) { app->player_screen()->drag_slider_to(seconds); }

    // The error boxes shown so far.
    std::vector<QString> error_texts() const {
        std::vector<QString> out;
        for (const auto& m : dialogs.messages) {
            if (m.title == QStringLiteral("Erreur")) out.push_back(m.text);
        }
        return out;
    }

    std::optional<SoundServer> server;
    QProcess bus;
    QString address;
    std::unique_ptr<MediaControls> controls;
};

// ---- every sample, from the first to the last

struct WholeFile {
    const char* name;
    int tolerance;  // per sample: the mixer's MP3 decoder may round as libmpg123's own does not
};

class WholeFileTest : public RealSoundTest, public ::testing::WithParamInterface<WholeFile> {};

TEST_P(WholeFileTest, EverySampleReachesTheServerFromTheFirstToTheLast) {
    const WholeFile c = GetParam();
    const Samples file = add_noise_song(c.name, 2.5, QStringLiteral("bruit"));
    ASSERT_GT(frames_of(file), kRate * 2);
    server->start_recording();
    const auto started = std::chrono::steady_clock::now();
    app->play_song_by_title(QStringLiteral("bruit"));
    ASSERT_TRUE(app->player->playing());
    ASSERT_TRUE(wait_for_end(20000));
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(app->player_screen()->button_text(), QStringLiteral("Play"));
    // The tick after the last sample ends it: within a second, and the drain, of the end.
    EXPECT_LT(took, double(frames_of(file)) / kRate + 1.5);
    const Samples recording = record_to_the_end(file, 1.0, c.tolerance);

    const std::vector<Stretch> s = find_stretches(recording, file, 1.0, c.tolerance);
    EXPECT_TRUE(is_the_whole_file(s, file));
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->audio.is_resting(); }, 1500))
        << "the output stays open after the end";
}

INSTANTIATE_TEST_SUITE_P(Formats, WholeFileTest,
                         ::testing::Values(WholeFile{"bruit.wav", 0}, WholeFile{"bruit.flac", 0},
                                           WholeFile{"bruit.mp3", 1}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             return n.substr(n.find('.') + 1);
                         });

TEST_F(RealSoundTest, APauseIsAGapOfSilenceWithNoSampleLostOrRepeated) {
    const Samples file = add_noise_song("bruit.flac", 3, QStringLiteral("bruit"));
    server->start_recording();
    app->play_song_by_title(QStringLiteral("bruit"));
    QTest::qWait(1000);
    app->player_screen()->press_play_button();
    EXPECT_EQ(app->player_screen()->button_text(), QStringLiteral("Reprendre"));
    QTest::qWait(800);
    app->player_screen()->press_play_button();
    EXPECT_EQ(app->player_screen()->button_text(), QStringLiteral("Pause"));
    const std::vector<Stretch> s = find_stretches(record_to_the_end(file), file);
    EXPECT_TRUE(wait_for_end(3000));

    ASSERT_EQ(s.size(), 2u) << describe(s);
    EXPECT_EQ(s[0].from, 0) << describe(s);
    EXPECT_EQ(s[1].from, s[0].length) << "lost or repeated at the pause: " << describe(s);
    EXPECT_EQ(s[0].length + s[1].length, frames_of(file)) << describe(s);
    const long long gap = s[1].at - (s[0].at + s[0].length);
    EXPECT_GT(gap, kRate / 2) << describe(s);
    EXPECT_LT(gap, kRate * 2) << describe(s);
}

// ---- seeks land where they were asked to

struct SeekCase {
    const char* name;
    const char* file;
    bool over_the_bus;  // else the slider, in its whole seconds
    double to;          // seconds
    long long within;   // frames
};

class SeekTest : public RealSoundTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(SeekTest, TheNextSoundIsTheFilesSoundAtTheTimeAskedFor) {
    const SeekCase c = GetParam();
    const Samples file = add_noise_song(c.file, 4, QStringLiteral("bruit"));
    if (c.over_the_bus) start_bus();
    server->start_recording();
    app->play_song_by_title(QStringLiteral("bruit"));
    QTest::qWait(700);
    if (c.over_the_bus) {
        playerctl({"position", QString::number(c.to)});
    } else {
        drag_slider_to(int(c.to));
    }
    EXPECT_NEAR(app->player->position(), c.to, 0.3);
    const int tolerance = c.within > 100 ? 1 : 0;
    const std::vector<Stretch> s =
        find_stretches(record_to_the_end(file, 1.0, tolerance), file, 1.0, tolerance);
    EXPECT_TRUE(wait_for_end(3000));

    ASSERT_EQ(s.size(), 2u) << describe(s);
    EXPECT_EQ(s[0].from, 0) << describe(s);
    EXPECT_EQ(s[1].at, s[0].at + s[0].length) << "a hole or a sound between: " << describe(s);
    EXPECT_NEAR(double(s[1].from), c.to * kRate, double(c.within)) << describe(s);
    EXPECT_EQ(s[1].from + s[1].length, frames_of(file)) << "to the end: " << describe(s);
}

const SeekCase kSeeks[] = {
    {"wav_slider", "bruit.wav", false, 2, 44},  // 1 ms
    {"wav_bus", "bruit.wav", true, 2.37, 44},
    {"flac_slider", "bruit.flac", false, 2, 44},
    {"flac_bus", "bruit.flac", true, 2.37, 44},
    {"mp3_slider", "bruit.mp3", false, 2, 1152},  // one MP3 frame
    {"mp3_bus", "bruit.mp3", true, 2.37, 1152},
};

INSTANTIATE_TEST_SUITE_P(Cases, SeekTest, ::testing::ValuesIn(kSeeks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealSoundTest, HalfTheVolumeOverTheBusIsHalfEverySample) {
    const Samples file = add_noise_song("bruit.wav", 2, QStringLiteral("bruit"));
    start_bus();
    playerctl({"volume", "0.5"});
    ASSERT_DOUBLE_EQ(app->player->volume(), 0.5);
    const std::vector<Stretch> s =
        find_stretches(record_whole_play(QStringLiteral("bruit"), file, 0.5, 1), file, 0.5, 1);
    EXPECT_TRUE(is_the_whole_file(s, file));
}

TEST_F(RealSoundTest, AnUnreadableFileGetsItsBoxAndItsReasonOnTheTerminal) {
    const std::string file = fixture("text.mp3");
    app->songs.add_song(QStringLiteral("Texte"), QString::fromStdString(file));
    testing::internal::CaptureStdout();
    app->play_song_by_title(QStringLiteral("Texte"));
    // Refused by the sound thread, which says so through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !error_texts().empty(); }, 3000));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(error_texts().size(), 1u);
    EXPECT_EQ(error_texts()[0],
              QStringLiteral("Impossible de lire le fichier : ") + QString::fromStdString(file));
    const std::string line = "Impossible de lire le fichier : " + file + " : ";
    ASSERT_NE(out.find(line), std::string::npos) << out;
    EXPECT_NE(out[out.find(line) + line.size()], '\n') << "no reason given: " << out;
    EXPECT_FALSE(app->player->playing());
    EXPECT_TRUE(app->audio.is_resting());
}

// ---- nothing plays: no stream at the server, and the sink suspends

struct IdleCase {
    const char* name;
    // Brings the program to where nothing plays; the time from which the sink may suspend.
    std::function<std::chrono::steady_clock::time_point(TonnelixApp&)> act;
};

class IdleSinkTest : public RealSoundTest, public ::testing::WithParamInterface<IdleCase> {
  protected:
    bool recorded() const override { return false; }
};

TEST_P(IdleSinkTest, TheSinkSuspendsWithinTheServersIdleTime) {
    add_noise_song("long.wav", 20, QStringLiteral("long"));
    add_noise_song("court.wav", 1, QStringLiteral("court"));
    const auto idle_from = GetParam().act(*app);
    // Both servers suspend a sink idle for 5 s (module-suspend-on-idle, wireplumber).
    const auto bound = idle_from + std::chrono::seconds(6);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->sink_state() == "SUSPENDED"; }, 15000))
        << server->sink_state();
    EXPECT_LE(std::chrono::steady_clock::now(), bound + std::chrono::milliseconds(300))
        << "suspended too late";
    EXPECT_TRUE(app->audio.is_resting());
}

std::chrono::steady_clock::time_point now() {
    return std::chrono::steady_clock::now();
}

const IdleCase kIdle[] = {
    {"from_start_up", [](TonnelixApp&) { return now(); }},
    {"after_a_stop",
     [](TonnelixApp& app) {
         app.play_song_by_title(QStringLiteral("long"));
         QTest::qWait(1000);
         app.player->stop();
         return now();
     }},
    {"after_the_end",
     [](TonnelixApp& app) {
         app.play_song_by_title(QStringLiteral("court"));
         EXPECT_TRUE(QTest::qWaitFor([&] { return !app.player->playing(); }, 15000));
         return now();
     }},
    {"during_a_long_pause",
     [](TonnelixApp& app) {
         app.play_song_by_title(QStringLiteral("long"));
         QTest::qWait(1000);
         app.player->pause();
         return now() + SoundDevice::kPauseBeforeRest;
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, IdleSinkTest, ::testing::ValuesIn(kIdle),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the output lost and found again

TEST_F(RealSoundTest, AServerLostWhilePlayingPausesTheTrackAndTheNextPlayGoesOnFromThere) {
    const Samples file = add_noise_song("bruit.wav", 20, QStringLiteral("bruit"));
    start_bus();
    server->start_recording();
    app->play_song_by_title(QStringLiteral("bruit"));
    QTest::qWait(1500);
    const auto killed = std::chrono::steady_clock::now();
    server->kill();
    // What the sink played before the server went: the last sample heard ends it.
    const std::vector<Stretch> before = find_stretches(server->stop_recording(), file);
    ASSERT_FALSE(before.empty());
    const long long last_heard = before.back().from + before.back().length;
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->player->paused(); }, 3000));
    EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(2));
    EXPECT_TRUE(app->audio.is_resting()) << "a lost output is closed, with nothing left running";
    EXPECT_EQ(app->player_screen()->button_text(), QStringLiteral("Reprendre"));
    EXPECT_EQ(playerctl({"status"}), QStringLiteral("Paused"));
    const double lost_at = app->player->position();
    EXPECT_NEAR(lost_at, 1.5, 0.6);
    // Where the track goes on from is where it was heard last, within a mix of 4,096 frames.
    EXPECT_NEAR(lost_at * kRate, double(last_heard), 4096.0) << describe(before);
    QTest::qWait(2000);  // nothing more while it stays lost
    ASSERT_EQ(error_texts().size(), 1u);
    EXPECT_TRUE(error_texts()[0].startsWith(QStringLiteral("La sortie audio a été perdue : ")))
        << error_texts()[0].toStdString();
    EXPECT_EQ(app->player->position(), lost_at);

    // Still no server: the press says so and the track stays paused.
    app->player_screen()->press_play_button();
    ASSERT_TRUE(QTest::qWaitFor([&] { return error_texts().size() == 2u; }, 3000));
    EXPECT_TRUE(error_texts()[1].startsWith(QStringLiteral("La sortie audio est indisponible : ")))
        << error_texts()[1].toStdString();
    EXPECT_EQ(app->player_screen()->button_text(), QStringLiteral("Reprendre"));
    EXPECT_TRUE(app->player->paused());

    // The server is back: the next press plays on from where the track was.
    ASSERT_TRUE(server->start()) << server->error;
    server->start_recording();
    app->player_screen()->press_play_button();
    EXPECT_EQ(app->player_screen()->button_text(), QStringLiteral("Pause"));
    EXPECT_EQ(playerctl({"status"}), QStringLiteral("Playing"));
    QTest::qWait(1000);
    EXPECT_GT(app->player->position(), lost_at + 0.5);
    const std::vector<Stretch> s = find_stretches(server->stop_recording(), file);
    ASSERT_GE(s.size(), 1u) << describe(s);
    EXPECT_NEAR(double(s[0].from), lost_at * kRate, 44.0) << describe(s);
    EXPECT_GT(s[0].length, kRate / 2) << describe(s);
    EXPECT_EQ(error_texts().size(), 2u);
}

// Where a track was heard is that track's own from its first mix: lost just after a change of
// track, the new one is paused near its start, not where the old one had got to.
TEST_F(RealSoundTest, AServerLostJustAfterANewTrackStartsPausesThatTrackNearItsStart) {
    add_noise_song("long.wav", 20, QStringLiteral("long"));
    add_noise_song("autre.wav", 20, QStringLiteral("autre"));
    app->play_song_by_title(QStringLiteral("long"));
    QTest::qWait(2500);
    app->play_song_by_title(QStringLiteral("autre"));
    QTest::qWait(20);  // the sound thread has started it: a running device plays it at once
    server->kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->player->paused(); }, 3000));
    EXPECT_EQ(app->player->title(), QStringLiteral("autre"));
    // The old track was past 2.5 s; the new one had played a mix or two when the server went.
    EXPECT_LT(app->player->position(), 1.0);
    ASSERT_EQ(error_texts().size(), 1u);
    EXPECT_TRUE(error_texts()[0].startsWith(QStringLiteral("La sortie audio a été perdue : ")))
        << error_texts()[0].toStdString();
}

TEST_F(RealSoundTest, AServerLostWhilePausedIsNoticedAndANewTitleStartsFromItsStart) {
    const Samples file = add_noise_song("bruit.flac", 20, QStringLiteral("bruit"));
    const Samples other = add_noise_song("autre.wav", 3, QStringLiteral("autre"));
    app->play_song_by_title(QStringLiteral("bruit"));
    QTest::qWait(1000);
    app->player_screen()->press_play_button();
    server->kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !error_texts().empty(); }, 2000));
    EXPECT_TRUE(error_texts()[0].startsWith(QStringLiteral("La sortie audio a été perdue : ")));
    EXPECT_EQ(app->player_screen()->button_text(), QStringLiteral("Reprendre"));
    EXPECT_TRUE(app->player->paused());
    QTest::qWait(1000);
    EXPECT_EQ(error_texts().size(), 1u);

    // Found again by a double click on another title, which plays from its start.
    ASSERT_TRUE(server->start()) << server->error;
    server->start_recording();
    app->play_song_by_title(QStringLiteral("autre"));
    EXPECT_EQ(app->player_screen()->button_text(), QStringLiteral("Pause"));
    const std::vector<Stretch> s = find_stretches(record_to_the_end(other), other);
    EXPECT_TRUE(wait_for_end(3000));
    EXPECT_TRUE(is_the_whole_file(s, other));
    EXPECT_EQ(error_texts().size(), 1u);
}

}  // namespace
}  // namespace tonnelix
