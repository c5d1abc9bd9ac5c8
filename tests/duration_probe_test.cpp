#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace tonnelix
