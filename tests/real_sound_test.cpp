// The program's sound where it comes out: a private PulseAudio with a null sink, its monitor
// recorded and compared with the file, sample by sample.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <chrono>
#include <string>

#include "support/app_fixture.h"
#include "support/sound_compare.h"
#include "support/sound_server.h"

namespace tonnelix {
namespace {

using test_support::AppHarness;
using test_support::decode_reference;
using test_support::describe;
using test_support::find_stretches;
using test_support::frames_of;
using test_support::kRate;
using test_support::make_noise;
using test_support::Samples;
using test_support::SoundServer;
using test_support::Stretch;
using test_support::WorkdirTest;
using test_support::write_sound_file;

class RealSoundTest : public WorkdirTest, public AppHarness {
  protected:
    void SetUp() override {
        WorkdirTest::SetUp();
        server.emplace(path(""));
        ASSERT_TRUE(server->start()) << server->error;
        server->use_in_this_process();
        open();
        start();
    }
    void TearDown() override {
        stop();
        server.reset();
        WorkdirTest::TearDown();
    }

    // Writes `seconds` of noise as `name` (its ending says the format), stores it in the library
    // under its title, and gives back what a player must make of it.
    Samples add_noise_song(const std::string& name, double seconds, const QString& title) {
        const std::string file = path(name);
        EXPECT_TRUE(write_sound_file(file, make_noise(seconds, 7)));
        app->songs.add_song(title, QString::fromStdString(file));
        app->load_library();
        return decode_reference(file);
    }

    // True once the player shows the end of the track.
    bool wait_for_end(int timeout_ms) {
        return QTest::qWaitFor([&] { return !app->player->playing(); }, timeout_ms);
    }

    std::optional<SoundServer> server;
};

struct WholeFile {
    const char* name;
    int tolerance;  // per sample: the mixer's MP3 decoder rounds as libmpg123's own may not
};

class WholeFileTest : public RealSoundTest, public ::testing::WithParamInterface<WholeFile> {};

TEST_P(WholeFileTest, EverySampleReachesTheServerFromTheFirstToTheLast) {
    const WholeFile c = GetParam();
    const Samples file = add_noise_song(c.name, 2.5, QStringLiteral("bruit"));
    ASSERT_GT(frames_of(file), kRate * 2);
    server->start_recording();
    QTest::qWait(300);
    const auto started = std::chrono::steady_clock::now();
    app->play_song_by_title(QStringLiteral("bruit"));
    ASSERT_TRUE(app->player->playing());

    ASSERT_TRUE(wait_for_end(6000));
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(app->play_button->text(), QStringLiteral("Play"));
    EXPECT_LT(took, double(frames_of(file)) / kRate + 1.5) << "the end came late";
    QTest::qWait(500);
    const Samples recording = server->stop_recording();

    const std::vector<Stretch> s = find_stretches(recording, file, 1.0, c.tolerance);
    ASSERT_EQ(s.size(), 1u) << describe(s);
    EXPECT_EQ(s[0].from, 0) << describe(s);
    EXPECT_EQ(s[0].length, frames_of(file)) << describe(s);
    EXPECT_EQ(s[0].matching, frames_of(file)) << describe(s);
}

INSTANTIATE_TEST_SUITE_P(Formats, WholeFileTest,
                         ::testing::Values(WholeFile{"bruit.wav", 0}, WholeFile{"bruit.flac", 0},
                                           WholeFile{"bruit.mp3", 1}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             return n.substr(n.find('.') + 1);
                         });

}  // namespace
}  // namespace tonnelix
