#include <gtest/gtest.h>

#include "library/titles.h"

namespace tonnelix {
namespace {

struct TitleCase {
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
        TitleCase{"/music/Intro.mp3", "Intro"}, TitleCase{"/music/01. Intro.mp3", "01. Intro"},
        TitleCase{"/music/Live.at.home.flac", "Live.at.home"},
        TitleCase{"/music/.mp3", ".mp3"},  // nothing before the dot: the whole name
        TitleCase{"/music/..mp3", "."}, TitleCase{"/music/No extension", "No extension"},
        TitleCase{"/music/trailing.", "trailing"},
        TitleCase{"C:\\Musique\\Été\\Chanson d'été.WAV", "Chanson d'été"},
        TitleCase{"/mixed\\sep/Deux  espaces .mp3", "Deux  espaces "},
        TitleCase{"/a.dir/Sans", "Sans"},  // a dot in a folder name is no extension
        TitleCase{"relative.mp3", "relative"}, TitleCase{"/music/ÉCLAT 🎵.flac", "ÉCLAT 🎵"}));

struct LowerCase {
    const char* text;
    const char* lowered;
};

class LowerCaseTest : public ::testing::TestWithParam<LowerCase> {};

TEST_P(LowerCaseTest, UsesTheFullUnicodeMapping) {
    EXPECT_EQ(lower_case(QString::fromUtf8(GetParam().text)),
              QString::fromUtf8(GetParam().lowered));
}

INSTANTIATE_TEST_SUITE_P(Cases, LowerCaseTest,
                         ::testing::Values(LowerCase{"ROCK", "rock"}, LowerCase{"Été", "été"},
                                           LowerCase{"İstanbul", "i̇stanbul"},  // two code points
                                           LowerCase{"ΟΔΥΣΣΕΥΣ", "οδυσσευς"},  // final sigma
                                           LowerCase{"ΣΑΣ ΣΑ", "σας σα"}, LowerCase{"Σ", "σ"},
                                           LowerCase{"STRASSE ẞ", "strasse ß"},
                                           LowerCase{"𐐀", "𐐨"}));  // outside the BMP

TEST(MatchingRowsTest, FindsContiguousSubstringsInOrder) {
    const std::vector<QString> lowered = {"rock", "hard rock", "roc k", "", "rocker"};
    EXPECT_EQ(matching_rows(lowered, "rock"), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(matching_rows(lowered, ""), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(matching_rows(lowered, "zz"), std::vector<int>{});
    EXPECT_EQ(matching_rows({}, "a"), std::vector<int>{});
}

}  // namespace
}  // namespace tonnelix
