#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "playback/duration_probe.h"
#include "support/app_fixture.h"
#include "support/id3_tag.h"

namespace tonnelix {
namespace {

using test_support::AppTest;
namespace fs = std::filesystem;

// Every file lasts this long: long enough that a decoder stopping early shows, short enough for
// the suite.
constexpr double kSeconds = 1.5;

// Runs one of the audio tools; false, with what it said, when it fails or is missing.
::testing::AssertionResult run_tool(const QString& program, const QStringList& args) {
    QProcess tool;
    tool.start(program, args);
    if (!tool.waitForStarted(5000)) {
        return ::testing::AssertionFailure()
               << program.toStdString() << " is missing (scripts/setup.sh test installs it)";
    }
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        return ::testing::AssertionFailure()
               << program.toStdString() << " " << args.join(' ').toStdString()
               << " failed: " << tool.readAllStandardError().toStdString();
    }
    return ::testing::AssertionSuccess();
}

// A tone of kSeconds made by sox at `rate`, in `channels`, written with sox's `format` options.
::testing::AssertionResult tone(const std::string& file, int rate, int channels,
                                const QStringList& format) {
    return run_tool(
        "sox", QStringList{"-n", "-r", QString::number(rate), "-c", QString::number(channels)} +
                   format +
                   QStringList{QString::fromStdString(file), "synth", QString::number(kSeconds),
                               "sine", "440", "vol", "0.5"});
}

std::string read_all(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_all(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string le32(std::uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// A LIST chunk of text (as a tagger writes the title and artist) put before the data chunk, the
// RIFF size grown by it.
::testing::AssertionResult with_list_chunk_before_data(const std::string& file) {
    std::string wave = read_all(file);
    const std::size_t data = wave.find("data", 12);
    if (data == std::string::npos) return ::testing::AssertionFailure() << "no data chunk";
    const std::string info = std::string("INFO") + "INAM" + le32(8) + "Un titre" + "IART" +
                             le32(8) + std::string("Artiste\0", 8);
    const std::string list = "LIST" + le32(std::uint32_t(info.size())) + info;
    wave.insert(data, list);
    wave.replace(4, 4, le32(std::uint32_t(wave.size() - 8)));
    write_all(file, wave);
    return ::testing::AssertionSuccess();
}

// `tags` put before what is in the file.
void behind(const std::string& tags, const std::string& file) {
    write_all(file, tags + read_all(file));
}

// A file as collections hold them, and the recipe that makes it in the working folder.
struct CollectionFile {
    const char* name;
    const char* ending;
    std::function<::testing::AssertionResult(const std::string& file, const std::string& work)>
        make;
};

void PrintTo(const CollectionFile& c, std::ostream* out) {
    *out << c.name;
}

// A WAV of sox's, at `rate` in `channels`, with its `format` options.
CollectionFile wave(const char* name, int rate, int channels, QStringList format) {
    return {name, ".wav", [=](const std::string& file, const std::string&) {
                return tone(file, rate, channels, format);
            }};
}

// An MP3 of lame's (`options`) from a tone at `rate` in `channels`.
CollectionFile mp3(const char* name, int rate, int channels, QStringList options,
                   std::function<void(const std::string&)> then = {}) {
    return {name, ".mp3", [=](const std::string& file, const std::string& work) {
                const std::string source = work + "/source.wav";
                if (auto made = tone(source, rate, channels, {"-b", "16"}); !made) return made;
                auto made = run_tool("lame", QStringList{"--quiet"} + options +
                                                 QStringList{QString::fromStdString(source),
                                                             QString::fromStdString(file)});
                if (made && then) then(file);
                return made;
            }};
}

// A FLAC of flac's from a 16-bit stereo tone at 44,100 Hz, then `then` done to it.
CollectionFile flac(
    const char* name,
    std::function<::testing::AssertionResult(const std::string&, const std::string&)> then) {
    return {name, ".flac", [=](const std::string& file, const std::string& work) {
                const std::string source = work + "/source.wav";
                if (auto made = tone(source, 44100, 2, {"-b", "16"}); !made) return made;
                auto made = run_tool("flac", {"--silent", "-f", "-o", QString::fromStdString(file),
                                              QString::fromStdString(source)});
                return made ? then(file, work) : made;
            }};
}

const CollectionFile kCollection[] = {
    wave("Wav8Bits", 44100, 2, {"-b", "8", "-e", "unsigned-integer"}),
    wave("Wav16Bits", 44100, 2, {"-b", "16"}),
    wave("Wav24Bits", 44100, 2, {"-b", "24"}),
    wave("Wav32BitFloat", 44100, 2, {"-b", "32", "-e", "floating-point"}),
    wave("WavMonoAt22050", 22050, 1, {"-b", "16"}),
    wave("WavAt48000", 48000, 2, {"-b", "16"}),
    {"WavWithAListChunkBeforeItsData", ".wav",
     [](const std::string& file, const std::string&) {
         auto made = tone(file, 44100, 2, {"-b", "16"});
         return made ? with_list_chunk_before_data(file) : made;
     }},
    // lame refuses a cover over 128 KB: the tag with a 300 KB one is put before its ID3v1 file.
    mp3("Mp3WithA300KbCoverAndAnId3v1Tag", 44100, 2,
        {"-b", "128", "--id3v1-only", "--tt", "Un titre", "--ta", "Artiste"},
        [](const std::string& file) { behind(test_support::id3v2_tag(3, 300 * 1024), file); }),
    mp3("Mp3Mpeg2At22050", 22050, 2, {"-b", "64"}),
    mp3("Mp3MonoAt48000", 48000, 1, {"-m", "m", "-b", "96"}),
    flac("FlacWithAPictureBlock",
         [](const std::string& file, const std::string& work) {
             const std::string cover = work + "/cover.png";
             write_all(cover, test_support::picture_bytes(200 * 1024));
             return run_tool("metaflac",
                             {QString::fromStdString("--import-picture-from=3|image/png||"
                                                     "500x500x24|" +
                                                     cover),
                              QString::fromStdString(file)});
         }),
    flac("FlacBehindA40KbId3v2Tag",
         [](const std::string& file, const std::string&) {
             behind(test_support::id3v2_tag(3, 40 * 1024), file);
             return ::testing::AssertionSuccess();
         }),
};

class CollectionFileTest : public AppTest, public ::testing::WithParamInterface<CollectionFile> {};

// Each plays to its end on the dummy driver, which takes the sound in real time, and the length
// probe reads its right length.
TEST_P(CollectionFileTest, PlaysWholeWithItsRightLength) {
    const CollectionFile& c = GetParam();
    const std::string file = path(std::string("chanson") + c.ending);
    ASSERT_TRUE(c.make(file, path("")));
    // Frames of one MPEG frame at most: an MP3's length is read from its frames.
    EXPECT_NEAR(probe_audio_duration(file), kSeconds, 0.03);

    store->add_song("chanson", file);
    start();
    QElapsedTimer clock;
    clock.start();
    app->play_song_by_title("chanson");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->player->playing(); }, 2000))
        << "refused: " << (dialogs.messages.empty() ? "" : dialogs.messages[0].text.toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->player->playing(); }, 10000));
    const double took = clock.elapsed() / 1000.0;
    // Not before its last samples went out: a decoder that stops early ends it early.
    EXPECT_GT(took, kSeconds - 0.25);
    EXPECT_LT(took, kSeconds + 3);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, CollectionFileTest, ::testing::ValuesIn(kCollection),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tonnelix
