#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <filesystem>
#include <functional>

#include "support/app_fixture.h"
#include "support/list_rows.h"
#include "support/windows.h"

namespace tonnelix {
namespace {

using namespace test_support;

// The three lists with a row menu, each opened over the rows "Un" and "Deux" or over none.
class RowMenuTest : public AppTest {
  public:  // the table of cases below drives the fixture
    void fill(bool with_rows) {
        if (!with_rows) return;
        store->add_playlist("P");
        store->add_playlist("Q");
        for (const char* title : {"Un", "Deux"}) {
            // A file of its own each: the playlist window finds a song by its path.
            std::string file = path(std::string(title) + ".mp3");
            std::filesystem::copy_file(fixture("cbr.mp3"), file);
            store->add_song(title, file);
            store->add_song_to_playlist(playlist(), *store->song_id_of_title(title));
        }
    }
    // Playlist "P", or an id no playlist has when there is none: its window opens empty.
    RowId playlist() { return store->playlist_id_of_name("P").value_or(1); }
    QListWidget* newest(const char* title) { return list_in(windows_titled(root, title).back()); }
};

struct ListCase {
    const char* name;
    std::function<QAbstractItemView*(RowMenuTest&)> open;
    const char* diagnostic;
    const char* entry;
    // What the entry acted on, read after it ran.
    std::function<QString(RowMenuTest&)> acted_on;
};

const ListCase kLists[] = {
    {"Library", [](RowMenuTest& t) -> QAbstractItemView* { return t.app->library_listbox; },
     "Erreur avec le menu contextuel : ", "Lire la musique",
     [](RowMenuTest& t) { return t.app->player_screen()->shown_title(); }},
    {"Playlists",
     [](RowMenuTest& t) -> QAbstractItemView* {
         t.app->view_playlists();
         return t.newest("Mes Playlists");
     },
     "Erreur avec le menu contextuel de playlist : ", "Supprimer la playlist",
     [](RowMenuTest& t) {
         // The name the confirmation gives is that of the deleted playlist.
         return t.dialogs.messages.at(0).text.section('\'', 1, 1);
     }},
    {"Playlist",
     [](RowMenuTest& t) -> QAbstractItemView* {
         t.app->open_playlist(t.playlist());
         return t.newest("Playlist");
     },
     "Erreur avec le menu contextuel de la chanson : ", "Supprimer de la playlist",
     [](RowMenuTest& t) {
         // The one track of the playlist's first window that a new window no longer lists.
         QStringList before = list_rows(list_in(windows_titled(t.root, "Playlist").front()));
         for (const QString& title : list_rows(t.newest("Playlist"))) before.removeAll(title);
         return before.size() == 1 ? before.front() : QString();
     }},
};

// CTest lists the case by what it checks.
void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.name;
}

class RowMenuListTest : public RowMenuTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(RowMenuListTest, AnEmptyListGivesADiagnosticLineAndNoMenu) {
    fill(/*with_rows=*/false);
    start();
    root->show();
    QAbstractItemView* list = GetParam().open(*this);
    ::testing::internal::CaptureStdout();
    right_press(list, 10);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind(GetParam().diagnostic, 0), 0u) << out;
    EXPECT_EQ(shown_menu(root), nullptr);
}

TEST_P(RowMenuListTest, APressBelowTheLastRowIsForTheLastRow) {
    fill(/*with_rows=*/true);
    start();
    root->show();
    QAbstractItemView* list = GetParam().open(*this);
    const QString last = list_rows(list).last();
    right_press(list, list->viewport()->height() - 3);
    ASSERT_NE(shown_menu(root), nullptr);
    ASSERT_TRUE(choose(shown_menu(root), GetParam().entry));
    EXPECT_EQ(GetParam().acted_on(*this), last);
}

INSTANTIATE_TEST_SUITE_P(Lists, RowMenuListTest, ::testing::ValuesIn(kLists),
                         [](const ::testing::TestParamInfo<ListCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tonnelix
