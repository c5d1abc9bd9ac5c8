/*
 * Checks the windows that show one playlist each. A window keeps the tracks it was opened with: a
 * removal acts on that window's own playlist and opens a new window, while the old one stays as it
 * was. The fixture gives two playlists the same two songs, so a removal from the wrong one shows
 * in the store. Windows are told apart by their place in the list, which follows the order of
 * opening.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <filesystem>

#include "support/app_fixture.h"
#include "support/list_rows.h"
#include "support/windows.h"

namespace tonnelix {
namespace {

using namespace test_support;

const ShownMessage kRemoved = info_box("Chanson supprimée de la playlist.");

class PlaylistWindowTest : public AppTest {
  protected:
    // Songs and playlists are stored before start(), so the application finds them when it comes
    // up. One recording is copied under two names, which gives each song a path of its own.
    void SetUp() override {
        AppTest::SetUp();
        for (const char* title : {"Un", "Deux"}) {
            std::string file = path(std::string(title) + ".mp3");
            std::filesystem::copy_file(fixture("cbr.mp3"), file);
            store->add_song(title, file);
        }
        store->add_playlist("A");
        store->add_playlist("B");
        a = *store->playlist_id_of_name("A");
        b = *store->playlist_id_of_name("B");
        for (RowId p : {a, b}) {
            for (const char* t : {"Un", "Deux"}) {
                store->add_song_to_playlist(p, *store->song_id_of_title(t));
            }
        }
        start();
        root->show();
    }
    std::vector<QWidget*> windows() { return windows_titled(root, "Playlist"); }
    QStringList titles_in(RowId playlist) {
        QStringList out;
        // Read from the store and not from a window, since an open window may show tracks that
        // have left the playlist.
        for (const SongRow& t : store->playlist_tracks(playlist))
            out << QString::fromStdString(t.title);
        return out;
    }
    // Right-presses on the track `title` of a playlist window and chooses the removal.
    void remove_through(QWidget* window, const QString& title) {
        QListWidget* list = list_in(window);
        right_press(list, row_y(list, list_rows(list).indexOf(title)));
        QMenu* menu = shown_menu(root);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(choose(menu, "Supprimer de la playlist"));
    }
    // A plain click comes first, as a user's double click begins with one. Both go to the
    // viewport, the widget on which an item view receives its mouse events.
    void double_click_row(QListWidget* list, int row) {
        QPoint at(5, row_y(list, row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    RowId a = 0, b = 0;
};

TEST_F(PlaylistWindowTest, ADoubleClickInAPlaylistsWindowOpensThatPlaylist) {
    app->view_playlists();
    QListWidget* names = list_in(windows_titled(root, "Mes Playlists")[0]);
    double_click_row(names, list_rows(names).indexOf("B"));
    ASSERT_EQ(windows().size(), 1u);
    QStringList shown = list_rows(list_in(windows()[0]));
    // Sorted because the order of the tracks is not what this test is about.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"Deux", "Un"}));
    EXPECT_EQ(app->get_active_playlist_id(), b);
}

TEST_F(PlaylistWindowTest, EachWindowRemovesFromItsOwnPlaylist) {
    app->open_playlist(a);
    app->open_playlist(b);  // B is now the one opened last
    // The window of A is the older one, while B is the active playlist. A removal that followed
    // the active playlist would take Un out of B.
    QWidget* window_a = windows()[0];
    remove_through(window_a, "Un");
    EXPECT_EQ(dialogs.messages, std::vector<ShownMessage>{kRemoved});
    EXPECT_EQ(titles_in(a), QStringList{"Deux"});
    EXPECT_EQ(titles_in(b).size(), 2);
    ASSERT_EQ(windows().size(), 3u);
    EXPECT_EQ(list_rows(list_in(windows()[2])), QStringList{"Deux"});  // a new window for A
    EXPECT_EQ(list_rows(list_in(window_a)).size(), 2);                 // the old one unchanged
}

TEST_F(PlaylistWindowTest, RemovingTheLastTrackOpensAnEmptyWindow) {
    // Leaves Un as the only track of A, so the removal below empties the playlist.
    store->remove_song_from_playlist(a, *store->song_id_of_title("Deux"));
    app->open_playlist(a);
    QWidget* old_window = windows()[0];
    remove_through(old_window, "Un");
    ASSERT_EQ(windows().size(), 2u);
    EXPECT_TRUE(list_rows(list_in(windows()[1])).isEmpty());
    EXPECT_EQ(list_rows(list_in(old_window)), QStringList{"Un"});
}

TEST_F(PlaylistWindowTest, APlaylistWhoseSongsLeftTheLibraryOpensEmpty) {
    // Only the songs go; the playlist itself stays and must still open, with no row.
    app->songs.remove_song("Un");
    app->songs.remove_song("Deux");
    app->open_playlist(a);
    EXPECT_TRUE(list_rows(list_in(windows()[0])).isEmpty());
}

TEST_F(PlaylistWindowTest, ADoubleClickPlaysFromTheSnapshotsPath) {
    app->open_playlist(a);
    QListWidget* list = list_in(windows()[0]);
    // The row is found before the song is removed and stays valid after, as the open window does
    // not follow the library. Playing it then depends on the path the window kept.
    int row = list_rows(list).indexOf("Deux");
    app->songs.remove_song("Deux");  // gone from the library, not from the disk
    double_click_row(list, row);
    EXPECT_EQ(app->player_screen()->shown_title(), "Deux");
    EXPECT_TRUE(app->player->playing());
    EXPECT_TRUE(windows()[0]->isVisible());  // the playlist window stays open

    // Its removal can no longer find the song: reported, nothing changed, no box.
    ::testing::internal::CaptureStderr();
    remove_through(windows()[0], "Deux");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("remove_song_from_playlist"), std::string::npos) << err;
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PlaylistWindowTest, ARightPressLeavesTheSelectionAlone) {
    app->open_playlist(a);
    QListWidget* list = list_in(windows()[0]);
    // The current row and the pressed row differ on purpose: the menu must act on the row under
    // the pointer and leave the current one where it is.
    list->setCurrentRow(0);
    right_press(list, row_y(list, 1));
    EXPECT_EQ(list->currentRow(), 0);
    ASSERT_NE(shown_menu(root), nullptr);
    // The title is read before the removal, because which song is on row 1 is not assumed.
    QString pointed = list_rows(list)[1];
    ASSERT_TRUE(choose(shown_menu(root), "Supprimer de la playlist"));
    EXPECT_FALSE(titles_in(a).contains(pointed));
}

}  // namespace
}  // namespace tonnelix
