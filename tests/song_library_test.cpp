#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "library/song_library.h"
#include "library/title_list_model.h"
#include "library/titles.h"
#include "support/library_reads.h"
#include "support/peer_connection.h"
#include "support/workdir.h"

namespace tonnelix {
namespace {

using test_support::PeerConnection;
using test_support::WorkdirTest;

// A change made to the library, through it or by another program on the same file.
struct Change {
    const char* name;
    std::function<void(SongLibrary&)> make;
};

void PrintTo(const Change& c, std::ostream* out) {
    *out << c.name;
}

const Change kChanges[] = {
    {"AddOne", [](SongLibrary& s) { s.add_song(QStringLiteral("Été indien"), "/m/e.mp3"); }},
    {"AddSeveralAtOnce",
     [](SongLibrary& s) {
         s.add_songs_if_new({{QStringLiteral("ÉTÉ"), "/m/1.mp3"},
                             {QStringLiteral("Bête"), "/m/2.mp3"},
                             {QStringLiteral("Alpha"), "/m/3.mp3"},
                             {QStringLiteral("Zzz dernier"), "/m/4.mp3"}});
     }},
    {"AddTwiceBetweenRefills",
     [](SongLibrary& s) {
         s.add_song(QStringLiteral("Aube"), "/m/a.mp3");
         s.refresh();  // placed, as a refill would: the list missed this change
         s.add_songs_if_new(
             {{QStringLiteral("Zénith"), "/m/z.mp3"}, {QStringLiteral("Mer"), "/m/m.mp3"}});
     }},
    {"RemoveOne", [](SongLibrary& s) { s.remove_song(QStringLiteral("Café")); }},
    // Last in the file's order: during a load, not read yet when it goes.
    {"RemoveTheLastOne", [](SongLibrary& s) { s.remove_song(QStringLiteral("Zèbre")); }},
    {"AddThenRemove",
     [](SongLibrary& s) {
         s.add_song(QStringLiteral("Éphémère"), "/m/p.mp3");
         s.remove_song(QStringLiteral("Éphémère"));
     }},
    {"RemoveThenAddAgain",
     [](SongLibrary& s) {
         s.remove_song(QStringLiteral("Zèbre"));
         s.add_song(QStringLiteral("Zèbre"), "/m/autre.mp3");
     }},
    {"AnotherProgramWrites",
     [](SongLibrary&) {
         PeerConnection("tonnelix.db")
             .exec("INSERT INTO songs (title, file_path) VALUES ('Thé vert', '/m/t.mp3')");
     }},
    {"AnotherProgramRemoves",
     [](SongLibrary&) {
         PeerConnection("tonnelix.db").exec("DELETE FROM songs WHERE title = 'Octobre'");
     }},
    // Ids a reader must not trust to size anything by.
    {"AnotherProgramStoresOddIds",
     [](SongLibrary&) {
         PeerConnection("tonnelix.db")
             .exec(
                 "INSERT INTO songs (id, title, file_path) VALUES "
                 "(9223372036854775000, 'Très loin', '/m/l.mp3'), (-3, 'Négatif', '/m/n.mp3')");
     }},
};

// When the change comes: once the library is read, or while most of its rows are still being read
// (the library then holds thousands more songs than the first read takes).
enum class When { loaded, loading };

class SongLibraryTest : public WorkdirTest,
                        public ::testing::WithParamInterface<std::tuple<Change, When>> {
  protected:
    void SetUp() override {
        WorkdirTest::SetUp();
        store.emplace("tonnelix.db");
        for (const char* title : {"Café", "Zèbre", "été", "Octobre"})
            store->add_song(title, std::string("/m/") + title + ".mp3");
        if (std::get<1>(GetParam()) == When::loading) {
            PeerConnection("tonnelix.db")
                .exec(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                    "WHERE i < 20000) INSERT INTO songs (title, file_path) "
                    "SELECT 'Morceau ' || i, '/m/' || i || '.mp3' FROM n");
        }
    }
    void TearDown() override {
        store.reset();
        WorkdirTest::TearDown();
    }
    std::optional<LibraryStore> store;
};

// The filter, made again from what the file holds.
std::vector<QString> expected_matches(LibraryStore& store, const QString& query) {
    std::vector<QString> titles, lowered;
    for (const std::string& t : test_support::all_titles(store)) {
        titles.push_back(QString::fromStdString(t));
        lowered.push_back(lower_case(titles.back()));
    }
    std::vector<QString> out;
    for (int row : test_support::matching_rows(lowered, lower_case(query)))
        out.push_back(titles[std::size_t(row)]);
    return out;
}

std::vector<QString> listed(const TitleListModel& list) {
    std::vector<QString> rows;
    for (int row = 0; row < list.rowCount(); ++row) rows.push_back(list.title(row));
    return rows;
}

TEST_P(SongLibraryTest, ListsAndFiltersWhatAFreshReadOfTheFileGivesAfterEveryChange) {
    const auto& [change, when] = GetParam();
    SongLibrary songs(*store);
    TitleListModel list(songs), found(songs);
    list.show_all();  // the start: the first rows are read, the rest on the loading thread
    found.show_matching(QStringLiteral("É"));
    if (when == When::loading) {
        ASSERT_TRUE(songs.loading());
        EXPECT_FALSE(list.complete());
        EXPECT_LT(list.rowCount(), 20000);
    } else {
        songs.wait_until_loaded();
    }
    change.make(songs);
    songs.wait_until_loaded();
    if (when == When::loaded) {  // refilled, as the program does after a change of its own
        list.show_all();
        found.show_matching(QStringLiteral("É"));
    }
    // The lists show the file's rows, in the file's order; during a load they follow the change
    // with no refill.
    std::vector<QString> all;
    for (const std::string& t : test_support::all_titles(*store))
        all.push_back(QString::fromStdString(t));
    EXPECT_TRUE(list.complete());
    EXPECT_EQ(listed(list), all);
    EXPECT_EQ(listed(found), expected_matches(*store, QStringLiteral("É")));
    // As the user types them: a capital finds what its small letter does.
    for (const char* query : {"é", "É", "t", "T", "", "zz", "morceau 19"}) {
        const QString q = QString::fromUtf8(query);
        EXPECT_EQ(test_support::titles_matching(songs, q), expected_matches(*store, q))
            << "query " << query;
    }
    EXPECT_EQ(test_support::titles_of(songs), all);
    list.show_all();
    EXPECT_EQ(listed(list), all);
}

INSTANTIATE_TEST_SUITE_P(Changes, SongLibraryTest,
                         ::testing::Combine(::testing::ValuesIn(kChanges),
                                            ::testing::Values(When::loaded, When::loading)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == When::loading ? "_WhileLoading"
                                                                              : "_Loaded");
                         });

}  // namespace
}  // namespace tonnelix
