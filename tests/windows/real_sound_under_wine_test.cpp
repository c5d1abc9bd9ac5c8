// The real tonnelix.exe under Wine, given a file on its command line as "Open with" gives it:
// Wine's PulseAudio driver plays it to a private server, whose sink is recorded and compared with
// the file sample by sample, as the Linux real-sound tests do.
// Usage: real_sound_under_wine TONNELIX_EXE WINE_RUNNER, with WINEPREFIX and DISPLAY set.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <string>

#include "support/sound_compare.h"
#include "support/sound_server.h"

namespace tonnelix {
namespace {

using namespace test_support;

QString program;  // tonnelix.exe
QString runner;   // scripts/windows/wine.sh

struct Format {
    const char* name;
    int tolerance;  // per sample: the mixer's MP3 decoder may round as libmpg123's own does not
};

class RealSoundUnderWine : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        server.emplace(dir.path().toStdString());
        ASSERT_TRUE(server->start()) << server->error;
    }
    void TearDown() override {
        for (QProcess* p : {&second, &tonnelix}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished();
        }
        server.reset();
    }

    // The streams the server plays now, one line each.
    QString streams() {
        QProcess pactl;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_SERVER", QString::fromStdString(server->address()));
        pactl.setProcessEnvironment(env);
        pactl.start("pactl", {"list", "short", "sink-inputs"});
        pactl.waitForFinished(5000);
        return QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
    }

    // Waits up to `ms` for the server to have a stream (`wanted`) or none.
    bool wait_for_stream(bool wanted, int ms) {
        return QTest::qWaitFor([&] { return streams().isEmpty() != wanted; }, ms);
    }

    // Starts tonnelix.exe given `file`, as "Open with" does, in the test's folder.
    void start(QProcess& process, const std::string& file) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_SERVER", QString::fromStdString(server->address()));
        env.remove(
            "SDL_AUDIODRIVER");  // SDL's own choice on Windows: WASAPI, which Wine plays to Pulse
        // Wine's driver lets the server hold only three of its 10 ms periods of the program's
        // buffer (25 ms granted), where Windows' own mixer reads that buffer itself: its threads
        // late by that much on a busy machine run the stream dry, whatever the program holds.
        // The server is let hold about as much as Windows would see (the program's buffer is
        // 186 ms).
        env.insert("PULSE_LATENCY_MSEC", "150");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());  // its library, tonnelix.db, is made there
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(runner, {program, "Z:" + QString::fromStdString(file)});
    }

    // Noise written as `name`, and its samples as a decoder other than the program's reads them.
    std::string write_noise(const QString& name, unsigned seed, Samples& reference) {
        const std::string file = dir.filePath(name).toStdString();
        EXPECT_TRUE(write_sound_file(file, make_noise(2.5, seed)));
        reference = decode_reference(file);
        EXPECT_GT(frames_of(reference), kRate * 2);
        return file;
    }

    // Records from now until the stream `begin` starts has played out, then checks that the
    // recording holds every sample of `reference` once, in order, with nothing between.
    void expect_heard_whole(const Samples& reference, int tolerance,
                            const std::function<void()>& begin) {
        server->start_recording();
        begin();
        ASSERT_TRUE(wait_for_stream(true, 60000)) << "no stream reached the server";
        // The track, then its drain. Wine's driver keeps a closed output's stream on the server
        // for a while, so its end is not the track's.
        QTest::qWait(int(1000.0 * double(frames_of(reference)) / kRate) + 3000);
        const Samples recording = server->stop_recording();
        const std::vector<Stretch> s = find_stretches(recording, reference, 1.0, tolerance);
        ASSERT_EQ(s.size(), 1u) << describe(s);
        EXPECT_EQ(s[0].from, 0) << describe(s);
        EXPECT_EQ(s[0].length, frames_of(reference)) << describe(s);
    }

    QTemporaryDir dir;
    std::optional<SoundServer> server;
    QProcess tonnelix;
    QProcess second;  // a second start, which hands its file over to the first
};

class RealSoundUnderWineTest : public RealSoundUnderWine,
                               public ::testing::WithParamInterface<Format> {};

TEST_P(RealSoundUnderWineTest, EverySampleReachesTheServerFromTheFirstToTheLast) {
    const Format format = GetParam();
    Samples reference;
    const std::string file = write_noise(QString("bruit.") + format.name, 7, reference);
    expect_heard_whole(reference, format.tolerance, [&] {
        start(tonnelix, file);
        ASSERT_TRUE(tonnelix.waitForStarted());
    });
    EXPECT_TRUE(QFile::exists(dir.filePath("tonnelix.db"))) << "no library in its working folder";
}

// The output rests once a track has ended (closed on the sound thread, its stream gone from the
// server) and opens again for the next: a file handed over then is heard whole as well.
TEST_F(RealSoundUnderWine, AFileHandedOverAfterTheOutputRestedIsHeardWhole) {
    Samples first_reference, second_reference;
    const std::string first = write_noise("avant.wav", 11, first_reference);
    const std::string next = write_noise("ensuite.flac", 13, second_reference);
    expect_heard_whole(first_reference, 0, [&] {
        start(tonnelix, first);
        ASSERT_TRUE(tonnelix.waitForStarted());
    });
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_for_stream(false, 20000))
        << "the output never rested: " << streams().toStdString();
    expect_heard_whole(second_reference, 0, [&] {
        start(second, next);
        ASSERT_TRUE(second.waitForStarted());
    });
    EXPECT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(30000))
        << "the second start did not hand its file over";
    EXPECT_EQ(tonnelix.state(), QProcess::Running) << "the first one is gone";
}

INSTANTIATE_TEST_SUITE_P(Formats, RealSoundUnderWineTest,
                         ::testing::Values(Format{"wav", 0}, Format{"flac", 0}, Format{"mp3", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tonnelix

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: real_sound_under_wine TONNELIX_EXE WINE_RUNNER\n");
        return 2;
    }
    // Absolute: the program runs in a folder of its own.
    tonnelix::program = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    tonnelix::runner = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    return RUN_ALL_TESTS();
}
