/*
 * Checks how M3U playlists are read, written and saved. Parsing is table driven: a row's bytes and
 * expected entries both go through expand(), so one table serves Windows and POSIX paths, and the
 * result of parse_m3u is compared entry by entry. The m3u_text tests go the other way, and one of
 * them feeds its output back to parse_m3u to prove the round trip. The file tests write into a
 * working directory and look at both the returned failure and the names left in the folder, so a
 * stray temporary file shows up.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "os/path_forms.h"
#include "playlists/m3u.h"
#include "playlists/playlist_file.h"
#include "support/system.h"
#include "support/workdir.h"

namespace tonnelix {
namespace {

using namespace test_support;

// Must stay the first of these constants: the ones below read it, and namespace-scope objects of
// one file are initialised in the order they are written.
const bool kWindows = os::backslash_is_separator();
// Where the table's playlist lies, and what its paths start with, on the platform at hand.
const std::string kRoot = kWindows ? "C:" : "";
// Two levels below the root, so "../a.mp3" lands in /Musique, while the four steps up of
// "../../../../c.mp3" pass the root and must stop there.
const std::string kFolder = kRoot + "/Musique/Listes";
const std::string kUrlRoot = kWindows ? "/C:" : "";  // a drive follows the URL's slash

// The text with {F} as the playlist's folder, {R} as the root's drive and {U} as a URL's.
std::string expand(std::string text) {
    for (const auto& [token, value] :
         {std::pair<std::string, std::string>{"{F}", kFolder}, {"{R}", kRoot}, {"{U}", kUrlRoot}}) {
        // The search restarts at the beginning after each replacement, so a value that held its
        // own token would loop for ever. An empty value, as {R} has on POSIX, just removes the
        // token.
        for (std::size_t at; (at = text.find(token)) != std::string::npos;) {
            text.replace(at, token.size(), value);
        }
    }
    return text;
}

using Entries = std::vector<PlaylistEntry>;

// One file to parse and what must come out of it. The name becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores.
struct ParseCase {
    const char* name;
    // A std::string, since two rows hold NULs and pass their length; built from a plain literal,
    // those would end at the first NUL.
    std::string bytes;
    // Decides how bytes that are not valid UTF-8 are read: \xE9 becomes é when this is true and
    // the replacement character U+FFFD when it is false.
    bool legacy;  // a ".m3u"
    Entries posix;
    std::optional<Entries> windows = std::nullopt;  // when Windows reads it otherwise
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.name;
}

// Split literals are deliberate: "\xFE" followed directly by "a" would be one longer hex escape,
// and "\0" followed by "3" would be the octal escape \03. The length 16 is 2 bytes of BOM plus 7
// characters of 2 bytes. A path of nullopt marks an entry that names no local file. A single
// closing \x1A is tolerated, but control characters elsewhere make the whole text junk, and even
// its valid a.mp3 line yields no entry.
const ParseCase kParseCases[] = {
    // Encodings and line ends.
    {"Utf8WithLfAndExtinfLines",
     "#EXTM3U\n#EXTINF:215,Artiste - Un\nun.mp3\n#EXTINF:-1,Deux\nsous/deux.flac\n",
     false,
     {{"un.mp3", "{F}/un.mp3"}, {"sous/deux.flac", "{F}/sous/deux.flac"}}},
    {"Utf8BomAndCrlf",
     "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9.mp3\r\nb.wav\r\n",
     false,
     {{"\xC3\xA9t\xC3\xA9.mp3", "{F}/\xC3\xA9t\xC3\xA9.mp3"}, {"b.wav", "{F}/b.wav"}}},
    {"Windows1252InAnM3u",
     "caf\xE9 \x80 \x9C.mp3\n",
     true,
     {{"caf\xC3\xA9 \xE2\x82\xAC \xC5\x93.mp3", "{F}/caf\xC3\xA9 \xE2\x82\xAC \xC5\x93.mp3"}}},
    {"Utf8InAnM3uStaysUtf8",
     "caf\xC3\xA9.mp3\n",
     true,
     {{"caf\xC3\xA9.mp3", "{F}/caf\xC3\xA9.mp3"}}},
    {"InvalidBytesInAnM3u8AreReplaced",
     "caf\xE9.mp3\n",
     false,
     {{"caf\xEF\xBF\xBD.mp3", "{F}/caf\xEF\xBF\xBD.mp3"}}},
    {"Utf16WithItsBom",
     std::string("\xFF\xFE"
                 "a\0.\0m\0p\0"
                 "3\0\r\0\n\0",
                 16),
     false,
     {{"a.mp3", "{F}/a.mp3"}}},
    {"LoneCarriageReturnsAndNoLastLineEnd",
     "a.mp3\rb.mp3\r\n\nc.mp3",
     false,
     {{"a.mp3", "{F}/a.mp3"}, {"b.mp3", "{F}/b.mp3"}, {"c.mp3", "{F}/c.mp3"}}},
    {"CommentsBlanksAndSurroundingSpacesAreSkipped",
     "#EXTM3U\n# une note\n\n   \n\t#EXTINF:1,x\n  a.mp3 \t\n\x1A",
     false,
     {{"a.mp3", "{F}/a.mp3"}}},
    // Relative, absolute and URL entries.
    {"AbsolutePath", "{R}/ailleurs/a.mp3\n", false, {{"{R}/ailleurs/a.mp3", "{R}/ailleurs/a.mp3"}}},
    {"DotsAreResolvedAndStopAtTheRoot",
     "../a.mp3\n./b.mp3\n../../../../c.mp3\nx//y.mp3\n",
     false,
     {{"../a.mp3", "{R}/Musique/a.mp3"},
      {"./b.mp3", "{F}/b.mp3"},
      {"../../../../c.mp3", "{R}/c.mp3"},
      {"x//y.mp3", "{F}/x/y.mp3"}}},
    {"FileUrlsArePercentDecoded",
     "file://{U}/Musique/Mon%20Album/%C3%A9t%C3%A9.flac\nfile://localhost{U}/b%2Fc.mp3\n",
     false,
     {{"file://{U}/Musique/Mon%20Album/%C3%A9t%C3%A9.flac",
       "{R}/Musique/Mon Album/\xC3\xA9t\xC3\xA9.flac"},
      {"file://localhost{U}/b%2Fc.mp3", "{R}/b/c.mp3"}}},
    {"AFileUrlWithAHostIsANetworkPathOnWindowsOnly",
     "file://serveur/partage/a%20b.mp3\n",
     false,
     {{"file://serveur/partage/a%20b.mp3", std::nullopt}},
     Entries{{"file://serveur/partage/a%20b.mp3", "//serveur/partage/a b.mp3"}}},
    {"StreamsAreNoFiles",
     "http://radio.example/flux.mp3\nHTTPS://x.example/a.mp3\n",
     false,
     {{"http://radio.example/flux.mp3", std::nullopt}, {"HTTPS://x.example/a.mp3", std::nullopt}}},
    {"PercentAndColonsInAPlainNameStayAsWritten",
     "100%25 pur.mp3\nLive: Paris.mp3\n",
     false,
     {{"100%25 pur.mp3", "{F}/100%25 pur.mp3"}, {"Live: Paris.mp3", "{F}/Live: Paris.mp3"}}},
    // Windows paths: backslashes, drives and network paths separate only there.
    {"Backslashes",
     "sous\\a.mp3\n..\\b.mp3\n",
     false,
     {{"sous\\a.mp3", "{F}/sous\\a.mp3"}, {"..\\b.mp3", "{F}/..\\b.mp3"}},
     Entries{{"sous\\a.mp3", "{F}/sous/a.mp3"}, {"..\\b.mp3", "{R}/Musique/b.mp3"}}},
    {"DrivesAndNetworkPaths",
     "D:\\Musique\\a.mp3\n\\\\serveur\\partage\\b.mp3\n\\Racine\\c.mp3\n",
     false,
     {{"D:\\Musique\\a.mp3", "{F}/D:\\Musique\\a.mp3"},
      {"\\\\serveur\\partage\\b.mp3", "{F}/\\\\serveur\\partage\\b.mp3"},
      {"\\Racine\\c.mp3", "{F}/\\Racine\\c.mp3"}},
     Entries{{"D:\\Musique\\a.mp3", "D:/Musique/a.mp3"},
             {"\\\\serveur\\partage\\b.mp3", "//serveur/partage/b.mp3"},
             {"\\Racine\\c.mp3", "C:/Racine/c.mp3"}}},
    // Duplicates are kept here: a song is a member once, which the library sees to.
    {"DuplicatesStay", "a.mp3\na.mp3\n", false, {{"a.mp3", "{F}/a.mp3"}, {"a.mp3", "{F}/a.mp3"}}},
    // Junk: no playlist at all.
    {"Empty", "", false, {}},
    {"OnlyComments", "#EXTM3U\r\n#EXTINF:-1,x\r\n", true, {}},
    {"BinaryWithANul", std::string("ID3\x04\0\0\0\0a.mp3\n", 14), true, {}},
    {"BinaryWithControlCharacters", "a.mp3\n\x01\x02\x03\n", true, {}},
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, GivesTheEntriesAndTheFilesTheyName) {
    const ParseCase& c = GetParam();
    // A copy, because the parameter is const and the tokens are replaced in place. On Windows a
    // row without its own list falls back to the posix one.
    Entries expected = kWindows && c.windows ? *c.windows : c.posix;
    for (PlaylistEntry& entry : expected) {
        entry.written = expand(entry.written);
        // An entry without a path keeps nullopt; an empty string would be a different answer.
        if (entry.path) entry.path = expand(*entry.path);
    }
    const Entries got = parse_m3u(expand(c.bytes), c.legacy, kFolder);
    // Fatal, because the loop indexes both lists by the length of one.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].written, expected[i].written) << "entry " << i;
        EXPECT_EQ(got[i].path, expected[i].path) << "entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Playlists, ParseTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers the three kinds of length: a known one, an unknown one written as -1, and 0, which stays
// 0 and is not taken for unknown. The line break in a title becomes a space; left in, it would end
// the #EXTINF line and "lignes" would read back as an entry.
TEST(M3uTextTest, WritesAnExtendedM3uInUtf8WithNativePaths) {
    const std::vector<PlaylistTrack> tracks = {
        {"Été", expand("{R}/Musique/Été.mp3"), 215},
        {"Sans durée", expand("{R}/Musique/Mon Album/b.flac"), std::nullopt},
        {"Deux\nlignes", expand("{R}/m/c.wav"), 0},
    };
    const std::string text = m3u_text(tracks);
    const std::string expected = kWindows
                                     ? "#EXTM3U\n#EXTINF:215,Été\nC:\\Musique\\Été.mp3\n"
                                       "#EXTINF:-1,Sans durée\nC:\\Musique\\Mon Album\\b.flac\n"
                                       "#EXTINF:0,Deux lignes\nC:\\m\\c.wav\n"
                                     : "#EXTM3U\n#EXTINF:215,Été\n/Musique/Été.mp3\n"
                                       "#EXTINF:-1,Sans durée\n/Musique/Mon Album/b.flac\n"
                                       "#EXTINF:0,Deux lignes\n/m/c.wav\n";
    EXPECT_EQ(text, expected);
}

TEST(M3uTextTest, APathNoLineCanHoldGoesAsAFileUrlAndReadsBackTheSame) {
    // A line break, bytes that are not UTF-8 (a Linux name), and a plain path beside them.
    const std::vector<std::string> paths = {expand("{R}/m/a\nb.mp3"), expand("{R}/m/caf\xE9.mp3"),
                                            expand("{R}/m/100% plain.mp3")};
    std::vector<PlaylistTrack> tracks;
    for (const std::string& p : paths) tracks.push_back({"t", p, std::nullopt});
    const std::string text = m3u_text(tracks);
    EXPECT_NE(text.find("file://" + kUrlRoot + "/m/a%0Ab.mp3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("file://" + kUrlRoot + "/m/caf%E9.mp3\n"), std::string::npos) << text;
    const Entries back = parse_m3u(text, false, kFolder);
    ASSERT_EQ(back.size(), paths.size());
    // The escape %E9 must come back as the raw byte, not as U+FFFD, and "100% plain.mp3", written
    // as a plain path, must not be percent-decoded.
    for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(back[i].path, paths[i]) << i;
}

class WholePlaylistFileTest : public WorkdirTest {
  protected:
    void TearDown() override {
        // Runs before the base class's own teardown. The -l option detaches the disk even if
        // something still uses it.
        if (mounted_) QProcess::execute("umount", {"-l", QString::fromStdString(path("small"))});
        WorkdirTest::TearDown();
    }
    static std::string read(const std::string& file) {
        // Binary mode keeps line ends as they are on Windows too. A file that cannot be opened
        // reads as an empty string.
        std::ifstream in(os::path_of(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const std::string& file, const std::string& bytes) {
        // The stream is a temporary, so the file is flushed and closed when this statement ends.
        std::ofstream(os::path_of(file), std::ios::binary) << bytes;
    }
    // The names in `folder`, to see that nothing else was left there.
    static std::vector<std::string> names_in(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(os::path_of(folder))) {
            names.push_back(os::text_of(entry.path().filename()));
        }
        // A directory iterator promises no order, so the names are sorted to compare with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
    QString q(const std::string& text) { return QString::fromStdString(text); }
    // A 256 KiB disk of its own in `small/`; false where none can be mounted.
    bool mount_small_disk() {
        std::filesystem::create_directory(os::path_of(path("small")));
        // Zero is mount's success; a program that cannot be started or crashes gives a negative
        // value, which counts as failure too. The result is kept for TearDown.
        mounted_ = QProcess::execute(
                       "mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", q(path("small"))}) == 0;
        return mounted_;
    }
    // The stop flag for writes that are meant to finish. It stays false, since true is the value
    // that stops a write.
    std::atomic<bool> go_on{false};

  private:
    bool mounted_ = false;
};

TEST_F(WholePlaylistFileTest, WritesTheFileAndReplacesOneThereLeavingNothingElse) {
    std::filesystem::create_directory(os::path_of(path("out")));
    const std::string file = path("out/P.m3u8");
    EXPECT_EQ(write_whole_file(q(file), "#EXTM3U\nun\n", go_on), std::nullopt);
    EXPECT_EQ(read(file), "#EXTM3U\nun\n");
    // Shorter than the first text, so a file overwritten without being cut would still end in
    // "un".
    EXPECT_EQ(write_whole_file(q(file), "#EXTM3U\n", go_on), std::nullopt);
    EXPECT_EQ(read(file), "#EXTM3U\n");
    EXPECT_EQ(names_in(path("out")), std::vector<std::string>{"P.m3u8"});
}

TEST_F(WholePlaylistFileTest, AFailureGivesTheReasonAndLeavesNoFile) {
    std::filesystem::create_directory(os::path_of(path("out")));
    // No such folder; and a folder where the file would be.
    std::filesystem::create_directory(os::path_of(path("out/dossier.m3u8")));
    // Both ways of failing have to return a reason that is not empty; the listing below then shows
    // that the missing folder was not created either.
    for (const std::string& file : {path("out/absent/P.m3u8"), path("out/dossier.m3u8")}) {
        const std::optional<QString> failure = write_whole_file(q(file), "#EXTM3U\n", go_on);
        ASSERT_TRUE(failure.has_value()) << file;
        EXPECT_FALSE(failure->isEmpty()) << file;
    }
    EXPECT_EQ(names_in(path("out")), std::vector<std::string>{"dossier.m3u8"});
}

TEST_F(WholePlaylistFileTest, AFullDiskLeavesTheOldFileWholeAndNoTemporaryOne) {
    // The order matters: mounting is tried only as root, and a failed mount skips the test as
    // well.
    if (!runs_as_root() || !mount_small_disk()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string file = path("small/P.m3u8");
    write(file, "#EXTM3U\nancienne\n");
    const std::string large(1024 * 1024, 'x');  // four times the disk
    const std::optional<QString> failure = write_whole_file(q(file), large, go_on);
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
    EXPECT_EQ(read(file), "#EXTM3U\nancienne\n");
    EXPECT_EQ(names_in(path("small")), std::vector<std::string>{"P.m3u8"});
}

TEST_F(WholePlaylistFileTest, AStopBeforeTheRenameWritesNothing) {
    const std::string file = path("P.m3u8");
    write(file, "ancienne");
    // Set before the call, so the write is stopped from the start. A stop is returned as a
    // failure, and the old content must survive it.
    std::atomic<bool> stop{true};
    EXPECT_TRUE(write_whole_file(q(file), "nouvelle", stop).has_value());
    EXPECT_EQ(read(file), "ancienne");
}

// Only the last ending goes, whatever its case, so "Road.trip.M3U" keeps its inner dot. A name
// that is nothing but an ending stays whole and does not become empty.
TEST(PlaylistNameTest, IsTheFilesNameWithoutItsEnding) {
    EXPECT_EQ(playlist_name_of_file("/m/Voyage.m3u8"), "Voyage");
    EXPECT_EQ(playlist_name_of_file("/m/Road.trip.M3U"), "Road.trip");
    EXPECT_EQ(playlist_name_of_file("/m/.m3u"), ".m3u");
}

}  // namespace
}  // namespace tonnelix
