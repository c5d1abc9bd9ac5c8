#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "library/song_library.h"
#include "library/title_list_model.h"
#include "library/titles.h"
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
                             {QStringLiteral("Alpha"), "/m/3.mp3"}});
     }},
    {"AddTwiceBetweenRefills",
     [](SongLibrary& s) {
         s.add_song(QStringLiteral("Aube"), "/m/a.mp3");
         (void)s.titles();  // placed, as a search would: the list missed this change
         s.add_songs_if_new(
             {{QStringLiteral("Zénith"), "/m/z.mp3"}, {QStringLiteral("Mer"), "/m/m.mp3"}});
     }},
    {"RemoveOne", [](SongLibrary& s) { s.remove_song(QStringLiteral("Café")); }},
    {"AnotherProgramWrites",
     [](SongLibrary&) {
         PeerConnection("tonnelix.db")
             .exec("INSERT INTO songs (title, file_path) VALUES ('Thé vert', '/m/t.mp3')");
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

// Whether the filter had been readied before the change, or is first asked after it.
class SongLibraryTest : public WorkdirTest,
                        public ::testing::WithParamInterface<std::tuple<Change, bool>> {
  protected:
    void SetUp() override {
        WorkdirTest::SetUp();
        store.emplace("tonnelix.db");
        for (const char* title : {"Café", "Zèbre", "été", "Octobre"})
            store->add_song(title, std::string("/m/") + title + ".mp3");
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
    for (const std::string& t : store.all_titles()) {
        titles.push_back(QString::fromStdString(t));
        lowered.push_back(lower_case(titles.back()));
    }
    std::vector<QString> out;
    for (int row : matching_rows(lowered, lower_case(query)))
        out.push_back(titles[std::size_t(row)]);
    return out;
}

TEST_P(SongLibraryTest, FiltersAndListsWhatTheFileHoldsWheneverTheSearchWasPrepared) {
    const auto& [change, prepared_first] = GetParam();
    SongLibrary songs(*store);
    TitleListModel list;
    list.show_all(songs);  // the start: the titles are read, their lower-cased forms not made
    if (prepared_first) songs.prepare_search();
    change.make(songs);
    // As the user types them: a capital finds what its small letter does.
    for (const char* query : {"é", "É", "t", "T", "", "zz"}) {
        const QString q = QString::fromUtf8(query);
        EXPECT_EQ(songs.titles_matching(q), expected_matches(*store, q)) << "query " << query;
    }
    // And a refill of the list shown before the change shows every title, in the file's order.
    std::vector<QString> all;
    for (const std::string& t : store->all_titles()) all.push_back(QString::fromStdString(t));
    EXPECT_EQ(songs.titles(), all);
    list.show_all(songs);
    std::vector<QString> listed;
    for (int row = 0; row < list.rowCount(); ++row) listed.push_back(list.title(row));
    EXPECT_EQ(listed, all);
}

INSTANTIATE_TEST_SUITE_P(Changes, SongLibraryTest,
                         ::testing::Combine(::testing::ValuesIn(kChanges), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Prepared" : "_NotPrepared");
                         });

}  // namespace
}  // namespace tonnelix
