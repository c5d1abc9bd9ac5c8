#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "os/paths.h"
#include "os/readable_file.h"
#include "playback/file_check.h"
#include "support/id3_tag.h"
#include "support/system.h"
#include "support/workdir.h"

namespace tonnelix {
namespace {

using test_support::WorkdirTest;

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

// The path's check, and the check of the file once open (the sound thread's), say the same.
TEST_P(FileCheckTest, SaysWhyTheMixerMustNotHaveIt) {
    const std::string file = path(GetParam().file);
    if (GetParam().make) GetParam().make(file);
    const std::optional<std::string> reason = expected_reason(GetParam(), file);
    EXPECT_EQ(reason_not_to_play(file), reason);
    if (!std::filesystem::is_regular_file(os::path_of(file))) return;  // the opening refuses it
    os::ReadableFile open(os::path_of(file));
    EXPECT_EQ(reason_not_to_play(open, file), reason);
}

// The same answer when the file's bytes must come from the disk, as a file not played for long
// has them.
TEST_P(FileCheckTest, SaysTheSameOfAFileOnTheDisk) {
    const std::string file = path(GetParam().file);
    if (GetParam().make) GetParam().make(file);
    const bool on_disk = std::filesystem::is_regular_file(os::path_of(file)) &&
                         std::filesystem::file_size(os::path_of(file)) > 0;
    if (on_disk && !test_support::drop_from_memory(file)) {
        GTEST_SKIP() << "the system keeps this file in memory";
    }
    EXPECT_EQ(reason_not_to_play(file), expected_reason(GetParam(), file));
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

}  // namespace
}  // namespace tonnelix
