#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stop_token>
#include <thread>

#include "playback/duration_probe.h"
#include "support/workdir.h"

namespace tonnelix {
namespace {

using test_support::WorkdirTest;

constexpr const char* kWav = "Erreur lors de l'ouverture du fichier WAV : ";
constexpr const char* kAudio = "Erreur lors de l'ouverture du fichier audio : ";

struct ProbeCase {
    const char* file;
    double seconds;
    double tolerance;
    const char* diagnostic;  // the line's prefix, or nullptr for none
};

// CTest lists the case by what it checks.
void PrintTo(const ProbeCase& c, std::ostream* out) {
    *out << c.file;
}

class ProbeTest : public WorkdirTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeTest, GivesTheLengthOrZeroWithOneLine) {
    const ProbeCase& c = GetParam();
    ::testing::internal::CaptureStdout();
    double seconds = probe_audio_duration(fixture(c.file));
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NEAR(seconds, c.seconds, c.tolerance);
    if (c.diagnostic) {
        EXPECT_EQ(out.rfind(c.diagnostic, 0), 0u) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    } else {
        EXPECT_EQ(out, "");
    }
}

// The MP3s hold 2 s of sound; the encoder adds up to one frame (26 ms) of its own at the ends.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ProbeTest,
    ::testing::Values(
        ProbeCase{"tone_half_second.wav", 0.5, 0.0, nullptr},
        ProbeCase{"tone_one_and_half.WAV", 1.5, 0.0, nullptr},
        ProbeCase{"empty_data.wav", 0.0, 0.0, nullptr}, ProbeCase{"flac16.flac", 2.0, 0.0, nullptr},
        ProbeCase{"flac16_no_seektable.flac", 2.0, 0.0, nullptr},
        ProbeCase{"flac24.flac", 2.0, 0.0, nullptr},
        ProbeCase{"flac24_no_seektable.flac", 2.0, 0.0, nullptr},
        // libsndfile reads FLAC up to 24 bits.
        ProbeCase{"flac32.flac", 0.0, 0.0, kAudio}, ProbeCase{"cbr.mp3", 2.0, 0.06, nullptr},
        ProbeCase{"vbr_xing.mp3", 2.0, 0.06, nullptr},
        ProbeCase{"vbr_no_xing.mp3", 2.0, 0.06, nullptr},
        ProbeCase{"rate_zero.wav", 0.0, 0.0, kWav}, ProbeCase{"truncated.wav", 0.0, 0.0, kWav},
        ProbeCase{"text.mp3", 0.0, 0.0, kAudio}, ProbeCase{"truncated.flac", 0.0, 0.0, kAudio},
        // Headers that claim more than a file can hold.
        ProbeCase{"claims_ages.flac", 0.0, 0.0, kAudio},
        ProbeCase{"claims_days.flac", 0.0, 0.0, kAudio}, ProbeCase{"absent.wav", 0.0, 0.0, kWav},
        ProbeCase{"absent.mp3", 0.0, 0.0, kAudio}, ProbeCase{"absent.flac", 0.0, 0.0, kAudio}),
    [](const auto& info) {
        std::string name = info.param.file;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST_F(WorkdirTest, AnyOtherEndingIsNotSupported) {
    std::filesystem::copy_file(fixture("cbr.mp3"), "song.ogg");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(probe_audio_duration("song.ogg"), 0.0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              std::string(kAudio) + "Format de fichier non supporté\n");
}

TEST_F(WorkdirTest, TheEndingDecidesNotTheContents) {
    // A FLAC stream named .wav is not a RIFF WAVE file; a WAV named .flac is no FLAC stream.
    std::filesystem::copy_file(fixture("flac16.flac"), "disguised.wav");
    std::filesystem::copy_file(fixture("tone_half_second.wav"), "disguised.FLAC");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(probe_audio_duration("disguised.wav"), 0.0);
    EXPECT_EQ(probe_audio_duration("disguised.FLAC"), 0.0);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(kWav), std::string::npos) << out;
    EXPECT_NE(out.find(kAudio), std::string::npos) << out;
}

// Three hours of silence in MPEG 2.5 layer III frames, 8 kbit/s mono at 8 kHz: 72 bytes and 72 ms
// each, their side information all zeros. Made here, not kept in the tree.
void write_three_hour_mp3(const std::string& path) {
    std::string frame(72, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xE3);  // MPEG 2.5, layer III, no CRC
    frame[2] = char(0x18);  // 8 kbit/s, 8 kHz, no padding
    frame[3] = char(0xC0);  // mono
    std::string all;
    const int frames = 3 * 3600 * 8000 / 576;
    all.reserve(std::size_t(frames) * frame.size());
    for (int i = 0; i < frames; ++i) all += frame;
    std::ofstream(path, std::ios::binary).write(all.data(), std::streamsize(all.size()));
}

// The scan of a long MP3 reads all of it, and a close must not wait for it: once its stop is
// asked, the probe gives 0 at its next read, with no line, as it would for a stop asked before.
TEST_F(WorkdirTest, AStopEndsTheScanOfAThreeHourMp3QuietlyAndNoneLetsItFinish) {
    write_three_hour_mp3("long.mp3");
    ::testing::internal::CaptureStdout();
    EXPECT_NEAR(probe_audio_duration("long.mp3"), 3 * 3600, 1.0);
    std::stop_source before;
    before.request_stop();
    EXPECT_EQ(probe_audio_duration("long.mp3", before.get_token()), 0.0);
    std::stop_source during;
    std::thread closing([&] { during.request_stop(); });
    const double seconds = probe_audio_duration("long.mp3", during.get_token());
    closing.join();
    // Either it was asked in time and gave up, or it had finished: never a wrong length.
    EXPECT_TRUE(seconds == 0.0 || std::abs(seconds - 3 * 3600) < 1.0) << seconds;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace tonnelix
