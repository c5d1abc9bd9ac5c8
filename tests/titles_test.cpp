/*
 * Checks the library's text functions against tables of cases: a TextCase carries an input and the
 * exact result wanted, and each parameterized suite passes its cases through one function. Those
 * suites share the struct and the function that names their cases, so a new case is one more table
 * line. Titles and lower-casing are compared as decoded QStrings, audio formats as plain byte
 * strings. The plain tests cover the lists built from the format table and the row filter that
 * other tests take as their reference. No test leaves state for another, so they run in any order.
 */
#include <gtest/gtest.h>

#include "library/audio_formats.h"
#include "library/titles.h"
#include "support/library_reads.h"

namespace tonnelix {
namespace {

// A text in, the text a function must make of it, and what the case checks.
struct TextCase {
    // Ends up in the test's name, so it holds only ASCII letters, digits and underscores, and is
    // unique within its suite.
    const char* name;
    // UTF-8 bytes, whatever the suite decodes them to.
    const char* input;
    // In the audio format suite an empty text means that no format is recognized.
    const char* expected;
};

// CTest lists the case by what it checks.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

// GoogleTest appends this to the test's name after a slash. Names need to differ only within one
// suite: TrailingDot stands in two of them.
std::string text_case_name(const ::testing::TestParamInfo<TextCase>& info) {
    return info.param.name;
}

class TitleFromPathTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TitleFromPathTest, KeepsTheBaseNameWithoutItsLastExtension) {
    EXPECT_EQ(title_from_path(QString::fromUtf8(GetParam().input)),
              QString::fromUtf8(GetParam().expected));
}

// The last dot is sought in the last component only, and a dot at its very start cuts nothing. In
// "..mp3" the last dot is at index 1, so the one character before it, ".", is the title.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleFromPathTest,
    ::testing::Values(
        TextCase{"PlainName", "/music/Intro.mp3", "Intro"},
        TextCase{"DotInsideTheName", "/music/01. Intro.mp3", "01. Intro"},
        TextCase{"OnlyTheLastDotEndsIt", "/music/Live.at.home.flac", "Live.at.home"},
        // Nothing before the dot: the whole name.
        TextCase{"NothingBeforeTheDot", "/music/.mp3", ".mp3"},
        TextCase{"TwoLeadingDots", "/music/..mp3", "."},
        TextCase{"NoExtension", "/music/No extension", "No extension"},
        TextCase{"TrailingDot", "/music/trailing.", "trailing"},
        TextCase{"BackslashesAndAccents", "C:\\Musique\\Été\\Chanson d'été.WAV", "Chanson d'été"},
        TextCase{"MixedSeparatorsKeepSpaces", "/mixed\\sep/Deux  espaces .mp3", "Deux  espaces "},
        // A dot in a folder name is no extension.
        TextCase{"DotInAFolderName", "/a.dir/Sans", "Sans"},
        TextCase{"RelativePath", "relative.mp3", "relative"},
        TextCase{"OutsideTheBasicPlane", "/music/ÉCLAT 🎵.flac", "ÉCLAT 🎵"}),
    text_case_name);

class AudioFormatTest : public ::testing::TestWithParam<TextCase> {};

// The one table decides what the dialog, the drop, the bus and the probe take as audio.
TEST_P(AudioFormatTest, NamesTheFormatByTheLastComponentsEndingInAnyCase) {
    const AudioFormat* format = audio_format_of(GetParam().input);
    // A null format becomes the empty string, so refused paths sit in the same table as accepted
    // ones; the ending is read only once the pointer is known not to be null.
    EXPECT_EQ(format ? std::string(format->ending) : std::string(), GetParam().expected);
}

// "/music/.mp3" counts as mp3 here, although title_from_path keeps ".mp3" whole as a title: the
// two rules differ on a leading dot. The last case ends in the UTF-8 bytes of a capital E with
// diaeresis.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioFormatTest,
    ::testing::Values(TextCase{"Mp3", "/music/Intro.mp3", "mp3"},
                      TextCase{"CapitalFlac", "/music/Intro.FLAC", "flac"},
                      TextCase{"MixedCaseWav", "/music/Intro.WaV", "wav"},
                      TextCase{"OnlyTheLastEndingCounts", "/music/archive.tar.wav", "wav"},
                      TextCase{"ANameThatIsAnEnding", "/music/.mp3", "mp3"},
                      TextCase{"AnotherFormat", "/music/Intro.ogg", ""},
                      TextCase{"NoEnding", "/music/Intro", ""},
                      TextCase{"TrailingDot", "/music/Intro.mp3.", ""},
                      TextCase{"TrailingSpace", "/music/Intro.mp3 ", ""},
                      TextCase{"AFoldersDot", "/music/album.mp3/Intro", ""},
                      TextCase{"NonAsciiCapitalsAreNotFolded", "/music/Intro.MP\xC3\x8B", ""}),
    text_case_name);

TEST(AudioFormatListTest, TheDialogAndTheBusListEveryFormatInTheTablesOrder) {
    EXPECT_EQ(open_dialog_filter(), "Audio Files (*.mp3 *.flac *.wav)");
    // Three formats give five types, since flac and wav each go by two names. The comparison is
    // exact, so a new format or another order in the table changes both expectations.
    EXPECT_EQ(audio_mime_types(), QStringList({"audio/mpeg", "audio/flac", "audio/x-flac",
                                               "audio/wav", "audio/x-wav"}));
    // Only A to Z change; the accented capital stays, unlike with lower_case.
    EXPECT_EQ(ascii_lower("MP3 É"), "mp3 É");
}

class LowerCaseTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(LowerCaseTest, UsesTheFullUnicodeMapping) {
    EXPECT_EQ(lower_case(QString::fromUtf8(GetParam().input)),
              QString::fromUtf8(GetParam().expected));
}

// Sigma depends on its neighbours: it takes the final form when a letter precedes it and none
// follows. "ΣΑΣ ΣΑ" therefore gives "σας σα", and a lone "Σ", with no letter before it, gives "σ".
INSTANTIATE_TEST_SUITE_P(Cases, LowerCaseTest,
                         ::testing::Values(TextCase{"Ascii", "ROCK", "rock"},
                                           TextCase{"Accented", "Été", "été"},
                                           // Two code points.
                                           TextCase{"DottedCapitalI", "İstanbul", "i̇stanbul"},
                                           TextCase{"FinalSigma", "ΟΔΥΣΣΕΥΣ", "οδυσσευς"},
                                           TextCase{"FinalSigmaPerWord", "ΣΑΣ ΣΑ", "σας σα"},
                                           TextCase{"LoneSigma", "Σ", "σ"},
                                           TextCase{"CapitalSharpS", "STRASSE ẞ", "strasse ß"},
                                           TextCase{"OutsideTheBasicPlane", "𐐀", "𐐨"}),
                         text_case_name);

// The plain filter the library's is held against, held itself to what it must find.
TEST(MatchingRowsTest, FindsContiguousSubstringsInOrder) {
    using test_support::matching_rows;
    // Rows are given already lower-cased. Row 2 has a space inside the word, so "rock" must skip
    // it, while row 4 matches by its beginning.
    const std::vector<QString> lowered = {"rock", "hard rock", "roc k", "", "rocker"};
    EXPECT_EQ(matching_rows(lowered, "rock"), (std::vector<int>{0, 1, 4}));
    // An empty query is contained in every text, the empty row 3 included.
    EXPECT_EQ(matching_rows(lowered, ""), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(matching_rows(lowered, "zz"), std::vector<int>{});
    EXPECT_EQ(matching_rows({}, "a"), std::vector<int>{});
}

}  // namespace
}  // namespace tonnelix
