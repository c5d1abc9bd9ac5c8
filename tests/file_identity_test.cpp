/*
 * Checks that a file's identity follows the file and not the spelling of its path, and that a song
 * behind a very long path can still be opened, checked, measured and identified. Each case of the
 * table builds a small tree in the test's working folder, takes the identity of a first path, may
 * change the tree, then compares with the identity of a second path. The last test leaves the
 * table and sends one long path through the calls that playback and the library rely on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "os/file_identity.h"
#include "os/paths.h"
#include "os/readable_file.h"
#include "playback/duration_probe.h"
#include "playback/file_check.h"
#include "support/workdir.h"

namespace tonnelix {
namespace {

using test_support::WorkdirTest;
namespace fs = std::filesystem;

// The parent folders come first, since a stream creates no folder and its failure would go
// unnoticed here. The temporary stream closes at the end of its statement, so the bytes are in the
// file before the next call looks at it.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Two empty identities compare equal, so paths that lead nowhere need an answer of their own: as
// `yes`, they would pass for one file.
enum class Same { yes, no, neither_there };

struct IdentityCase {
    const char* name;
    std::function<void(const fs::path& folder)> make;
    const char* first;   // below the folder
    const char* second;  // below the folder, asked after `between` ran
    Same same;
    // Runs once the first identity is taken. The test looks whether it is set before the call, as
    // calling an empty std::function throws.
    std::function<void(const fs::path& folder)> between = {};
};

// GoogleTest finds this through the type's namespace, so the two must stay together.
void PrintTo(const IdentityCase& c, std::ostream* out) {
    *out << c.name;
}

class FileIdentityTest : public WorkdirTest, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(FileIdentityTest, NamesOneFileWhateverPathLeadsToIt) {
    const IdentityCase& c = GetParam();
    const fs::path folder = os::path_of(path(""));
    c.make(folder);
    const std::optional<os::FileIdentity> first = os::identity_of(folder / os::path_of(c.first));
    if (c.between) c.between(folder);
    const std::optional<os::FileIdentity> second = os::identity_of(folder / os::path_of(c.second));
    // Leaves before the comparison, which may not dereference an empty optional.
    if (c.same == Same::neither_there) {
        EXPECT_FALSE(first.has_value());
        EXPECT_FALSE(second.has_value());
        return;
    }
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    // One line serves both answers: for `no`, the comparison itself must come out false.
    EXPECT_EQ(*first == *second, c.same == Same::yes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileIdentityTest,
    ::testing::Values(IdentityCase{"TwoSpellingsOfOnePath",
                                   [](const fs::path& d) { write(d / "a/x.wav", "x"); }, "a/x.wav",
                                   "a/../a/./x.wav", Same::yes},
                      IdentityCase{"AHardLink",
                                   [](const fs::path& d) {
                                       write(d / "x.wav", "x");
                                       // A hard link is a second name for the same file, not a
                                       // copy, so neither name is the main one.
                                       fs::create_hard_link(d / "x.wav", d / "lien.wav");
                                   },
                                   "x.wav", "lien.wav", Same::yes},
                      // Same size, same contents, same folder: still another file.
                      IdentityCase{"AnotherFileAlike",
                                   [](const fs::path& d) {
                                       write(d / "x.wav", "x");
                                       write(d / "y.wav", "x");
                                   },
                                   "x.wav", "y.wav", Same::no},
                      // The path now leads to the file moved there, whose identity it took along.
                      IdentityCase{"AFileRenamedOverThePath",
                                   [](const fs::path& d) {
                                       write(d / "x.wav", "x");
                                       write(d / "y.wav", "y");
                                   },
                                   "y.wav", "x.wav", Same::yes,
                                   [](const fs::path& d) { fs::rename(d / "y.wav", d / "x.wav"); }},
                      IdentityCase{"AFolderAndItsParentsChild",
                                   [](const fs::path& d) { fs::create_directories(d / "a/b"); },
                                   "a/b", "a/b/../../a/b", Same::yes},
                      IdentityCase{"AFolderAndAFileInIt",
                                   [](const fs::path& d) { write(d / "a/x.wav", "x"); }, "a",
                                   "a/x.wav", Same::no},
                      IdentityCase{"NothingThere", [](const fs::path&) {}, "absent.wav",
                                   "absent/x.wav", Same::neither_there}),
    [](const auto& info) { return std::string(info.param.name); });

// A song deeper than Windows' MAX_PATH of 260 characters, as a library on a share or in a deep
// tree holds them: every call that reads or names it gets to it.
TEST_F(WorkdirTest, ASongPastTheOldPathLimitIsReadAndNamed) {
    fs::path folder = os::path_of(path(""));
    // Six folders, a to f, of 50 letters each make 6 × 51 = 306 characters with their separators,
    // so the path passes 300 wherever the working folder lies. Each single name stays well under
    // the usual limit of 255.
    for (char part = 'a'; part < 'g'; ++part) folder /= std::string(50, part);
    fs::create_directories(folder);
    const fs::path song = folder / "Chanson très longue.wav";
    ASSERT_GT(os::text_of(song).size(), 300u);
    fs::copy_file(os::path_of(fixture("tone_half_second.wav")), song);
    const std::string text = os::text_of(song);

    EXPECT_EQ(os::not_a_regular_file(song), std::nullopt);
    EXPECT_EQ(reason_not_to_play(text), std::nullopt);
    EXPECT_NEAR(probe_audio_duration(text), 0.5, 0.001);
    os::ReadableFile file(song);
    EXPECT_EQ(file.size(),
              std::int64_t(fs::file_size(os::path_of(fixture("tone_half_second.wav")))));
    char head[4] = {};
    EXPECT_EQ(file.read_at(0, head, sizeof head), sizeof head);
    // The buffer has no closing zero, so the length is given.
    EXPECT_EQ(std::string(head, 4), "RIFF");
    EXPECT_FALSE(os::refuses_writes(song));
    // The same file by a longer way round, "." and ".." in it.
    const std::optional<os::FileIdentity> id = os::identity_of(song);
    // Without this, two failed lookups would compare equal on the next line.
    ASSERT_TRUE(id.has_value());
    // Up to the parent, down again and through ".": 3 + 51 + 2 = 56 characters more than the
    // direct path.
    EXPECT_EQ(os::identity_of(folder / ".." / folder.filename() / "." / song.filename()), id);
}

}  // namespace
}  // namespace tonnelix
