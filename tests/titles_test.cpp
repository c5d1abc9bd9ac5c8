#include <gtest/gtest.h>

#include "library/titles.h"

namespace tonnelix {
namespace {

struct TitleCase {
    const char* name;
    const char* path;
    const char* title;
};

class TitleFromPathTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleFromPathTest, KeepsTheBaseNameWithoutItsLastExtension) {
    EXPECT_EQ(title_from_path(QString::fromUtf8(GetParam().path)),
              QString::fromUtf8(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleFromPathTest,
    ::testing::Values(
        TitleCase{"PlainName", "/music/Intro.mp3", "Intro"},
        TitleCase{"DotInsideTheName", "/music/01. Intro.mp3", "01. Intro"},
        TitleCase{"OnlyTheLastDotEndsIt", "/music/Live.at.home.flac", "Live.at.home"},
        // Nothing before the dot: the whole name.
        TitleCase{"NothingBeforeTheDot", "/music/.mp3", ".mp3"},
        TitleCase{"TwoLeadingDots", "/music/..mp3", "."},
        TitleCase{"NoExtension", "/music/No extension", "No extension"},
        TitleCase{"TrailingDot", "/music/trailing.", "trailing"},
        TitleCase{"BackslashesAndAccents", "C:\\Musique\\Été\\Chanson d'été.WAV", "Chanson d'été"},
        TitleCase{"MixedSeparatorsKeepSpaces", "/mixed\\sep/Deux  espaces .mp3", "Deux  espaces "},
        // A dot in a folder name is no extension.
        TitleCase{"DotInAFolderName", "/a.dir/Sans", "Sans"},
        TitleCase{"RelativePath", "relative.mp3", "relative"},
        TitleCase{"OutsideTheBasicPlane", "/music/ÉCLAT 🎵.flac", "ÉCLAT 🎵"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LowerCase {
    const char* name;
    const char* text;
    const char* lowered;
};

class LowerCaseTest : public ::testing::TestWithParam<LowerCase> {};

TEST_P(LowerCaseTest, UsesTheFullUnicodeMapping) {
    EXPECT_EQ(lower_case(QString::fromUtf8(GetParam().text)),
              QString::fromUtf8(GetParam().lowered));
}

INSTANTIATE_TEST_SUITE_P(Cases, LowerCaseTest,
                         ::testing::Values(LowerCase{"Ascii", "ROCK", "rock"},
                                           LowerCase{"Accented", "Été", "été"},
                                           // Two code points.
                                           LowerCase{"DottedCapitalI", "İstanbul", "i̇stanbul"},
                                           LowerCase{"FinalSigma", "ΟΔΥΣΣΕΥΣ", "οδυσσευς"},
                                           LowerCase{"FinalSigmaPerWord", "ΣΑΣ ΣΑ", "σας σα"},
                                           LowerCase{"LoneSigma", "Σ", "σ"},
                                           LowerCase{"CapitalSharpS", "STRASSE ẞ", "strasse ß"},
                                           LowerCase{"OutsideTheBasicPlane", "𐐀", "𐐨"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatchingRowsTest, FindsContiguousSubstringsInOrder) {
    const std::vector<QString> lowered = {"rock", "hard rock", "roc k", "", "rocker"};
    EXPECT_EQ(matching_rows(lowered, "rock"), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(matching_rows(lowered, ""), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(matching_rows(lowered, "zz"), std::vector<int>{});
    EXPECT_EQ(matching_rows({}, "a"), std::vector<int>{});
}

}  // namespace
}  // namespace tonnelix
