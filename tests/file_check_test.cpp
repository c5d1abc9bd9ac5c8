#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "os/paths.h"
#include "os/readable_file.h"
#include "playback/file_check.h"
#include "support/id3_tag.h"
#include "support/system.h"
#include "support/workdir.h"

namespace tonnelix {
namespace {

using test_support::WorkdirTest;
using Kind = FileVerdict::Kind;

const std::string kWrongContent = "le contenu du fichier ne correspond pas à son extension";

struct CheckCase {
    const char* name;
    const char* file;                              // in the working folder
    std::function<void(const std::string&)> make;  // makes it; none leaves it missing
    std::optional<std::string> reason;             // what reason_not_to_play says
    bool systems_reason = false;                   // the system's own text, which differs
};

// What reason_not_to_play must say for the case's file.
std::optional<std::string> expected_reason(const CheckCase& c, const std::string& file) {
    return c.systems_reason ? os::not_a_regular_file(os::path_of(file)) : c.reason;
}

void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

void copy_fixture(const char* fixture, const std::string& to) {
    std::filesystem::copy_file(os::path_of(std::string(TONNELIX_FIXTURES "/") + fixture),
                               os::path_of(to));
}

// The fixture's bytes behind `tags`, as a tagger leaves a file.
void behind_tags(const char* fixture, const std::string& tags, const std::string& to) {
    std::ifstream in(os::path_of(std::string(TONNELIX_FIXTURES "/") + fixture), std::ios::binary);
    std::ofstream(os::path_of(to), std::ios::binary) << tags << in.rdbuf();
}

class FileCheckTest : public WorkdirTest, public ::testing::WithParamInterface<CheckCase> {};

// The event loop's check says what the full one says, whenever the file's first bytes are in
// memory, as a file just written or played has them.
TEST_P(FileCheckTest, TheLoopsCheckAgreesWithTheFullOneOnAFileInMemory) {
    const std::string file = path(GetParam().file);
    if (GetParam().make) GetParam().make(file);
    const std::optional<std::string> reason = expected_reason(GetParam(), file);
    EXPECT_EQ(reason_not_to_play(file), reason);
    const FileVerdict verdict = check_without_waiting(file);
    EXPECT_EQ(verdict.kind, reason ? Kind::refused : Kind::fine);
    EXPECT_EQ(verdict.reason, reason.value_or(""));
}

// A file whose bytes must come from the disk is left undecided, when its type and name alone do
// not refuse it; the full check, on the sound thread, then gives the same answer as ever.
TEST_P(FileCheckTest, TheLoopsCheckLeavesAFileOnTheDiskUndecided) {
    const std::string file = path(GetParam().file);
    if (GetParam().make) GetParam().make(file);
    const bool on_disk = std::filesystem::is_regular_file(os::path_of(file)) &&
                         std::filesystem::file_size(os::path_of(file)) > 0;
    if (on_disk && !test_support::drop_from_memory(file)) {
        GTEST_SKIP() << "the system keeps this file in memory";
    }
    const std::optional<std::string> reason = expected_reason(GetParam(), file);
    const FileVerdict verdict = check_without_waiting(file);
    const bool read_needed = on_disk && std::string(GetParam().file).find('.') != std::string::npos;
    EXPECT_EQ(verdict.kind, read_needed ? Kind::undecided : reason ? Kind::refused : Kind::fine);
    EXPECT_EQ(reason_not_to_play(file), reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileCheckTest,
    ::testing::Values(
        CheckCase{"wave", "a.wav",
                  [](const std::string& p) { copy_fixture("tone_half_second.wav", p); },
                  std::nullopt},
        CheckCase{"flac", "a.flac", [](const std::string& p) { copy_fixture("flac16.flac", p); },
                  std::nullopt},
        CheckCase{"mp3", "a.mp3", [](const std::string& p) { copy_fixture("cbr.mp3", p); },
                  std::nullopt},
        // Skipped by their sizes, however long they are: one past the first bytes read, one
        // with a footer that its size does not count, two in a row.
        CheckCase{"flac_behind_a_40_kb_tag", "a.flac",
                  [](const std::string& p) {
                      behind_tags("flac16.flac", test_support::id3v2_tag(3, 40 * 1024), p);
                  },
                  std::nullopt},
        CheckCase{"flac_behind_a_tag_with_a_footer", "a.flac",
                  [](const std::string& p) {
                      behind_tags("flac16.flac", test_support::id3v2_tag(4, 20 * 1024, true), p);
                  },
                  std::nullopt},
        CheckCase{"flac_behind_two_tags", "a.flac",
                  [](const std::string& p) {
                      behind_tags(
                          "flac16.flac",
                          test_support::id3v2_tag(4, 100) + test_support::id3v2_tag(3, 17 * 1024),
                          p);
                  },
                  std::nullopt},
        CheckCase{"a_wave_behind_a_tag_named_flac", "a.flac",
                  [](const std::string& p) {
                      behind_tags("tone_half_second.wav", test_support::id3v2_tag(3, 30000), p);
                  },
                  kWrongContent},
        // A tag that claims more than the file holds leads past its end.
        CheckCase{"a_tag_longer_than_its_file", "a.flac",
                  [](const std::string& p) {
                      std::string tag = test_support::id3v2_tag(3, 100);
                      tag.replace(6, 4, test_support::syncsafe(50 * 1024 * 1024));
                      behind_tags("flac16.flac", tag, p);
                  },
                  kWrongContent},
        CheckCase{"a_wave_named_flac", "a.flac",
                  [](const std::string& p) { copy_fixture("tone_half_second.wav", p); },
                  kWrongContent},
        CheckCase{"text_named_mp3", "a.mp3",
                  [](const std::string& p) { copy_fixture("text.mp3", p); }, kWrongContent},
        // No ending to hold it to: the mixer goes by the content.
        CheckCase{"no_ending", "sans_extension",
                  [](const std::string& p) { copy_fixture("tone_half_second.wav", p); },
                  std::nullopt},
        CheckCase{"folder", "a.wav",
                  [](const std::string& p) { std::filesystem::create_directory(os::path_of(p)); },
                  "ce n'est pas un fichier ordinaire"},
        CheckCase{"missing", "a.wav", nullptr, std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The read of what is in memory gives what a read gives, and moves on as it does.
TEST_F(WorkdirTest, AReadOfWhatIsInMemoryReadsAsAReadDoes) {
    const std::string file = path("bytes");
    std::string bytes(10000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
    std::ofstream(os::path_of(file), std::ios::binary) << bytes;

    os::ReadableFile in_memory(os::path_of(file));
    std::vector<char> got(6000);
    ASSERT_EQ(in_memory.read_if_in_memory(got.data(), got.size()),
              std::optional<std::size_t>(6000));
    EXPECT_EQ(std::string(got.data(), 6000), bytes.substr(0, 6000));
    // The rest: fewer bytes than asked at the file's end, then none.
    ASSERT_EQ(in_memory.read_if_in_memory(got.data(), got.size()),
              std::optional<std::size_t>(4000));
    EXPECT_EQ(std::string(got.data(), 4000), bytes.substr(6000));
    EXPECT_EQ(in_memory.read_if_in_memory(got.data(), got.size()), std::optional<std::size_t>(0));

    if (!test_support::drop_from_memory(file))
        GTEST_SKIP() << "the system keeps this file in memory";
    os::ReadableFile on_disk(os::path_of(file));
    EXPECT_EQ(on_disk.read_if_in_memory(got.data(), got.size()), std::nullopt);
}

}  // namespace
}  // namespace tonnelix
