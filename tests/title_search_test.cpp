// The library's search and its arena of titles against plain implementations of the same rules:
// a list of strings, and lower_case(title).contains(lower_case(query)).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <random>

#include "library/song_library.h"
#include "library/title_arena.h"
#include "library/titles.h"
#include "store/title_text.h"
#include "support/library_reads.h"
#include "support/workdir.h"

namespace tonnelix {
namespace {

using test_support::WorkdirTest;

// Pieces of titles, the hard cases of lower-casing among them: a capital that lowers to two code
// points, sigma at a word's end and inside it, the capital sharp s, a letter outside the basic
// plane, and an emoji (a surrogate pair with no case).
const char* const kPieces[] = {
    "Artiste", "Album", "Titre", "du",       "morceau",  "Été", "ÉTÉ",  "été",
    "Rêve",    "Noël",  "Ça",    "İstanbul", "ΟΔΥΣΣΕΥΣ", "ΣΑΣ", "σας",  "STRASSE",
    "ẞ",       "𐐀",     "𐐨",     "😀",        "Œuvre",    "ﬁn",  "Love", "NIGHT",
    "rock",    "–",     "07",    "(live)",   "Ǆ",        "ǅ",   "K",    "Å"};

// A title of 10 to 80 characters made of the pieces.
std::string make_title(std::mt19937& rng, int index) {
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> length(10, 80);
    const int wanted = length(rng);
    QString title = QString::number(index);
    while (title.size() < wanted)
        title += QStringLiteral(" ") + QString::fromUtf8(kPieces[piece(rng)]);
    return title.left(wanted).toStdString();
}

// The plain rule, over the titles in the file's order.
std::vector<std::uint32_t> reference(const std::vector<std::string>& titles, const QString& query,
                                     std::size_t from = 0) {
    const QString lowered = lower_case(query);
    std::vector<std::uint32_t> rows;
    for (std::size_t row = from; row < titles.size(); ++row) {
        if (lower_case(QString::fromStdString(titles[row])).contains(lowered))
            rows.push_back(std::uint32_t(row));
    }
    return rows;
}

// The queries the search must answer exactly as the rule does: common letters, a word, nothing,
// accents and capitals, each hard case of lower-casing, and halves of a surrogate pair.
const char* const kQueries[] = {"e",        "E",  "ou",  "titre", "TITRE", "qxzw",       "é",
                                "ÉTÉ",      "Rê", "σας", "ΣΑΣ",   "ς",     "i̇",          "İ",
                                "istanbul", "ß",  "ẞ",   "ss",    "𐐨",     "𐐀",          "😀",
                                "ﬁ",        "ǆ",  "k",   "å",     " – 0",  "ΟΔΥΣΣΕΥΣ 1", "9 "};

class TitleSearchTest : public WorkdirTest {
  protected:
    void SetUp() override {
        WorkdirTest::SetUp();
        store.emplace("tonnelix.db");
        // Written in one transaction by a connection of the test's own, as another program would.
        sqlite3* db = nullptr;
        sqlite3_open("tonnelix.db", &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO songs (title, file_path) VALUES (?1, 'f')", -1, &insert,
                           nullptr);
        std::mt19937 rng(2026);
        for (int i = 0; i < 100000; ++i) {
            const std::string title = make_title(rng, i);
            sqlite3_bind_text(insert, 1, title.data(), int(title.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    void TearDown() override {
        store.reset();
        WorkdirTest::TearDown();
    }
    std::optional<LibraryStore> store;
};

TEST_F(TitleSearchTest, FindsWhatThePlainRuleFindsOnAHundredThousandTitles) {
    SongLibrary songs(*store);
    songs.wait_until_loaded();
    const std::vector<std::string> titles = test_support::all_titles(*store);
    ASSERT_EQ(songs.size(), titles.size());
    std::vector<QString> queries;
    for (const char* q : kQueries) queries.push_back(QString::fromUtf8(q));
    queries.push_back(QString(QChar(0xD83D)));                 // a pair's first half alone
    queries.push_back(QString(QChar(0xDE00)));                 // and its second
    queries.push_back(QString::fromStdString(titles[54321]));  // one whole title
    for (const QString& query : queries) {
        std::vector<std::uint32_t> rows;
        songs.rows_matching(query, 0, rows);
        EXPECT_EQ(rows, reference(titles, query)) << "query " << query.toStdString();
        // From a row on, as the list asks while rows still come in.
        std::vector<std::uint32_t> later;
        songs.rows_matching(query, 77777, later);
        EXPECT_EQ(later, reference(titles, query, 77777)) << "query " << query.toStdString();
    }
}

// Rows of a plain list, next to the arena that should hold the same.
struct PlainRows {
    std::vector<std::string> titles;
    void check(const TitleArena& arena) const {
        ASSERT_EQ(arena.size(), titles.size());
        for (std::size_t row = 0; row < titles.size(); ++row) {
            ASSERT_EQ(arena.title(row), titles[row]) << "row " << row;
            std::string lowered;
            append_lower_case(lowered, titles[row]);
            ASSERT_EQ(arena.folded(row), lowered) << "row " << row;
            ASSERT_EQ(arena.find(titles[row], false), row);
        }
    }
};

TEST(TitleArenaTest, TitlesThatAreTheirOwnLowerCasedFormsTakeNoTextAtAll) {
    // Their text arena stays empty: no page is ever taken for it.
    TitleArena arena;
    PlainRows plain;
    TitleBatch batch;
    for (const char* title : {"", "été", "zz"}) batch.add(title);
    arena.insert({0, 1, 2}, batch);
    plain.titles = {"", "été", "zz"};
    ASSERT_NO_FATAL_FAILURE(plain.check(arena));
    arena.erase(0);
    plain.titles.erase(plain.titles.begin());
    ASSERT_NO_FATAL_FAILURE(plain.check(arena));
    TitleBatch empty;
    empty.add("");
    arena.insert({0}, empty);
    plain.titles.insert(plain.titles.begin(), "");
    ASSERT_NO_FATAL_FAILURE(plain.check(arena));
}

TEST(TitleArenaTest, HoldsThePlainListsRowsThroughInsertsAndRemovals) {
    // Titles whose lower-cased form is longer (İ) or shorter (ẞ) than the title, so that slots
    // are padded on either side, and the empty title.
    const char* const titles[] = {"İİ", "ẞẞẞ", "", "a", "Été", "ΣΑΣ", "𐐀x", "zz", "Mot"};
    TitleArena arena;
    PlainRows plain;
    std::mt19937 rng(11);
    int made = 0;
    for (int step = 0; step < 400; ++step) {
        const int action = std::uniform_int_distribution<int>(0, 3)(rng);
        if (action == 3 && !plain.titles.empty()) {
            const std::size_t row =
                std::uniform_int_distribution<std::size_t>(0, plain.titles.size() - 1)(rng);
            arena.erase(row);
            plain.titles.erase(plain.titles.begin() + std::ptrdiff_t(row));
        } else {
            // A few titles at once, at rows anywhere: at the start, together, at the end.
            const int count = std::uniform_int_distribution<int>(1, 4)(rng);
            TitleBatch batch;
            std::vector<std::string> fresh;
            for (int k = 0; k < count; ++k) {
                fresh.push_back(std::string(titles[made % std::size(titles)]) +
                                std::to_string(made));
                ++made;
                batch.add(fresh.back());
            }
            if (action == 0) {
                arena.append(batch);
                plain.titles.insert(plain.titles.end(), fresh.begin(), fresh.end());
            } else {
                std::vector<std::size_t> at;
                std::size_t grown = plain.titles.size() + fresh.size();
                for (int k = 0; k < count; ++k)
                    at.push_back(std::uniform_int_distribution<std::size_t>(0, grown - 1)(rng));
                std::sort(at.begin(), at.end());
                at.erase(std::unique(at.begin(), at.end()), at.end());
                batch = {};
                fresh.resize(at.size());
                for (const std::string& t : fresh) batch.add(t);
                arena.insert(at, batch);
                for (std::size_t j = 0; j < at.size(); ++j)
                    plain.titles.insert(plain.titles.begin() + std::ptrdiff_t(at[j]), fresh[j]);
            }
        }
        ASSERT_NO_FATAL_FAILURE(plain.check(arena)) << "step " << step;
    }
    // Its search, against the rule.
    for (const char* query : {"i̇", "ß", "ss", "σας", "1", "", "zz1", "𐐨"}) {
        std::vector<std::uint32_t> rows;
        std::string needle;
        append_lower_case(needle, query);
        arena.rows_containing(needle, 0, rows);
        EXPECT_EQ(rows, reference(plain.titles, QString::fromUtf8(query))) << "query " << query;
    }
    EXPECT_FALSE(arena.find("absent", false));
    arena.clear();
    EXPECT_TRUE(arena.empty());
}

// Every ASCII byte at every place within a machine word, between letters that are not ASCII:
// how a title is lowered, kept in the arena and given back must not depend on where it falls.
TEST(TitleArenaTest, EveryAsciiByteAtEveryAlignmentIsLoweredAndGivenBackExactly) {
    std::string ascii;
    for (char c = 0x01; c < 0x7F; ++c) ascii.push_back(c);
    TitleArena arena;
    TitleBatch batch;
    std::vector<std::string> titles, lowered;
    for (std::size_t shift = 0; shift < 9; ++shift) {
        for (const std::string& middle : {ascii, std::string(ascii.rbegin(), ascii.rend())}) {
            const std::string title = std::string(shift, 'Q') + middle + "É" + middle.substr(shift);
            std::string expected;
            for (char c : title) expected.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : c);
            expected.replace(expected.find("É"), std::string("É").size(), "é");
            std::string mine;
            append_lower_case(mine, title);
            EXPECT_EQ(mine, expected) << "shift " << shift;
            titles.push_back(title);
            lowered.push_back(expected);
            batch.add(title);
        }
    }
    // Capitals only, a title of one word's length and one just short of it.
    for (const std::string title : {"ABCDEFGH", "ABCDEFG", "ABCDEFGHIJKLMNOPQ", "@[`{"}) {
        std::string expected = title;
        for (char& c : expected) c = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
        titles.push_back(title);
        lowered.push_back(expected);
        batch.add(title);
    }
    arena.append(batch);
    ASSERT_EQ(arena.size(), titles.size());
    for (std::size_t row = 0; row < titles.size(); ++row) {
        EXPECT_EQ(arena.title(row), titles[row]) << "row " << row;
        EXPECT_EQ(arena.folded(row), lowered[row]) << "row " << row;
    }
}

struct Utf8Case {
    const char* name;
    std::string text;
    bool valid;
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

// A fault anywhere in a title is found, wherever it falls within a machine word.
TEST_P(Utf8Test, TellsWellFormedTextFromTheRest) {
    for (std::size_t shift = 0; shift < 9; ++shift) {
        const std::string text = std::string(shift, 'a') + GetParam().text + "fin";
        EXPECT_EQ(is_utf8(text), GetParam().valid) << "after " << shift << " bytes";
    }
    EXPECT_EQ(is_utf8(GetParam().text), GetParam().valid) << "alone";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Test,
    ::testing::Values(Utf8Case{"Empty", "", true}, Utf8Case{"Ascii", "Seize octets ici", true},
                      Utf8Case{"Accented", "Chanson d'été", true},
                      Utf8Case{"FourBytes", "\xF0\x90\x90\x80 et \xF4\x8F\xBF\xBF", true},
                      Utf8Case{"Latin1", "caf\xE9 au lait", false},
                      Utf8Case{"StrayContinuation", "abc\x80", false},
                      Utf8Case{"Overlong", "\xC0\xAF", false},
                      Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", false},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", false},
                      Utf8Case{"PastTheLastCodePoint", "\xF4\x90\x80\x80", false},
                      Utf8Case{"CutShort", "abcdefg\xC3", false},
                      Utf8Case{"LeadFF", "\xFF", false}),
    [](const ::testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tonnelix
