/*
 * Drives the library list's right-click menu with simulated presses and compares three things: the
 * boxes recorded in `dialogs`, the rows on screen and what the store or the file holds. The
 * fixture puts three songs in the store, starts the program and shows its window. Most tests then
 * go through `menu()`, which selects one row and right-presses another, so an action on the wrong
 * row shows up as the wrong title. The playlist choosers that the menu opens stay open, so a test
 * that opens two tells them apart by their position.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <filesystem>

#include "library/title_list_model.h"
#include "support/app_fixture.h"
#include "support/list_rows.h"
#include "support/peer_connection.h"
#include "support/typing.h"
#include "support/windows.h"

namespace tonnelix {
namespace {

using namespace test_support;

class LibraryMenuTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Each title has a real mp3 of its own on disk, so it can be played, and imported again
        // later from the same path.
        for (const char* title : {"Alpha", "Bravo", "Charlie"}) {
            std::string file = path(std::string(title) + ".mp3");
            std::filesystem::copy_file(fixture("cbr.mp3"), file);
            store->add_song(title, file);
        }
        start();
        root->show();
    }
    // Looked up at each use because positions shift: Alpha is row 0 at first, but row 1 once "42"
    // is listed above it. A title that is not shown gives -1, so it must be in the list before a
    // test points at it.
    int row_of(const QString& title) { return list_rows(app->library_listbox).indexOf(title); }
    // Selects `selected`, right-presses on `pointed` and chooses `entry`.
    void menu(const QString& selected, const QString& pointed, const QString& entry) {
        // The selection has to come before the press, since the press itself makes the pointed row
        // the current one.
        app->library_listbox->setCurrentIndex(app->library_model->index(row_of(selected)));
        right_press(app->library_listbox, row_y(app->library_listbox, row_of(pointed)));
        QMenu* shown = shown_menu(root);
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_EQ(shown, app->right_click_menu);
        ASSERT_TRUE(choose(shown, entry));
    }
    std::vector<QWidget*> choosers() { return windows_titled(root, "Choisir une Playlist"); }
    QPushButton* add_button(QWidget* chooser) { return chooser->findChild<QPushButton*>(); }
    // The playlist must exist, as the optional id is dereferenced unchecked. Only tracks whose
    // song is still in the library are counted, so this can be lower than the number of rows in
    // `playlist_songs`.
    std::size_t memberships(const char* playlist) {
        return store->playlist_tracks(*store->playlist_id_of_name(playlist)).size();
    }
};

// Removal is tried last because the other two entries need Bravo in the list to point at.
TEST_F(LibraryMenuTest, EveryEntryActsOnTheRowUnderThePointerNotTheSelectedOne) {
    menu("Alpha", "Bravo", "Lire la musique");
    EXPECT_EQ(app->player_screen()->shown_title(), "Bravo");
    EXPECT_TRUE(app->player->playing());

    store->add_playlist("P");
    menu("Alpha", "Bravo", "Ajouter à une playlist");
    ASSERT_EQ(choosers().size(), 1u);
    QListWidget* names = list_in(choosers()[0]);
    names->setCurrentRow(0);
    add_button(choosers()[0])->click();
    ASSERT_EQ(store->playlist_tracks(*store->playlist_id_of_name("P")).size(), 1u);
    EXPECT_EQ(store->playlist_tracks(*store->playlist_id_of_name("P"))[0].title, "Bravo");

    app->show_library();
    menu("Alpha", "Bravo", "Supprimer de la bibliothèque");
    EXPECT_EQ(store->path_of_title("Bravo"), std::nullopt);
    EXPECT_NE(store->path_of_title("Alpha"), std::nullopt);
}

TEST_F(LibraryMenuTest, ThePointedRowBecomesTheCurrentOne) {
    app->library_listbox->setCurrentIndex(app->library_model->index(row_of("Alpha")));
    right_press(app->library_listbox, row_y(app->library_listbox, row_of("Charlie")));
    EXPECT_EQ(app->library_listbox->currentIndex().row(), row_of("Charlie"));
    EXPECT_TRUE(app->library_listbox->selectionModel()->isRowSelected(row_of("Charlie")));
}

TEST_F(LibraryMenuTest, RemovalKeepsMembershipsRefillsAndKeepsTheFieldAndThePlayback) {
    store->add_playlist("P");
    store->add_playlist("Q");
    RowId bravo = *store->song_id_of_title("Bravo");
    store->add_song_to_playlist(*store->playlist_id_of_name("P"), bravo);
    store->add_song_to_playlist(*store->playlist_id_of_name("Q"), bravo);
    app->play_song_by_title("Bravo");
    app->show_library();
    // The letter occurs in all three titles, so the text in the field rules none of them out and
    // the refilled list should still show both Alpha and Charlie.
    type_text(app->search_entry, "a");
    menu("Alpha", "Bravo", "Supprimer de la bibliothèque");

    EXPECT_EQ(dialogs.messages,
              std::vector<ShownMessage>{info_box("Chanson supprimée de la bibliothèque.")});
    EXPECT_EQ(list_rows(app->library_listbox), (QStringList{"Alpha", "Charlie"}));
    EXPECT_EQ(app->search_entry->text(), "a");
    EXPECT_EQ(memberships("P"), 0u);  // hidden by the join...
    EXPECT_EQ(PeerConnection("tonnelix.db").count("SELECT count(*) FROM playlist_songs"),
              2);  // ...but both rows stay
    EXPECT_TRUE(app->player->playing());
    EXPECT_TRUE(audio->is_active());
}

TEST_F(LibraryMenuTest, AddingTwiceKeepsOneRowAndConfirmsBothTimes) {
    store->add_playlist("P");
    menu("Alpha", "Alpha", "Ajouter à une playlist");
    QWidget* chooser = choosers()[0];
    list_in(chooser)->setCurrentRow(0);
    add_button(chooser)->click();
    // The second click repeats the same playlist and song: two confirmations are expected, but one
    // membership.
    add_button(chooser)->click();
    EXPECT_EQ(dialogs.messages,
              (std::vector<ShownMessage>{info_box("Chanson ajoutée à la playlist."),
                                         info_box("Chanson ajoutée à la playlist.")}));
    EXPECT_EQ(memberships("P"), 1u);
    EXPECT_TRUE(chooser->isVisible());  // it stays open for another playlist
}

TEST_F(LibraryMenuTest, AnEmptyChooserOrNoChosenRowAddsNothing) {
    menu("Alpha", "Alpha", "Ajouter à une playlist");
    QWidget* chooser = choosers()[0];
    EXPECT_TRUE(list_rows(list_in(chooser)).isEmpty());
    add_button(chooser)->click();
    store->add_playlist("P");
    // P was added after the first chooser opened, so a second one is opened to have a row to leave
    // unchosen. The first is still there, which makes the new one number 1.
    menu("Alpha", "Alpha", "Ajouter à une playlist");
    add_button(choosers()[1])->click();  // a list with a row, none chosen
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(memberships("P"), 0u);
}

TEST_F(LibraryMenuTest, AStaleChooserReportsWhatHasGoneAndAddsNothing) {
    store->add_playlist("P");
    menu("Alpha", "Alpha", "Ajouter à une playlist");
    QWidget* for_alpha = choosers()[0];
    list_in(for_alpha)->setCurrentRow(0);

    // The playlist renamed since: its old name no longer reaches it.
    store->rename_playlist("P2", *store->playlist_id_of_name("P"));
    add_button(for_alpha)->click();
    EXPECT_EQ(dialogs.messages,
              std::vector<ShownMessage>{error_box("Cette playlist n'existe plus.")});

    // The song removed (and imported again under a new id) since.
    store->rename_playlist("P", *store->playlist_id_of_name("P2"));
    // The playlist has its old name back, so only the song can be missing now. Title and path are
    // the same as before; the refusal expected below shows that the chooser holds on to the song's
    // id, not its title.
    app->songs.remove_song("Alpha");
    app->songs.add_song("Alpha", path("Alpha.mp3").c_str());
    // Drops the box about the playlist, so that the next comparison sees only what this click
    // says.
    dialogs.messages.clear();
    add_button(for_alpha)->click();
    EXPECT_EQ(dialogs.messages, std::vector<ShownMessage>{
                                    error_box("Cette chanson n'est plus dans la bibliothèque.")});
    EXPECT_EQ(memberships("P"), 0u);
}

TEST_F(LibraryMenuTest, AnEmptyTitleIsARowLikeAnyOther) {
    app->songs.add_song("", path("Alpha.mp3").c_str());
    // The song was added without going through the window, so the list is read again to give the
    // empty title a row for `row_of("")` to find.
    app->load_library();
    menu("Alpha", "", "Supprimer de la bibliothèque");
    EXPECT_EQ(store->path_of_title(""), std::nullopt);
    EXPECT_EQ(dialogs.messages,
              std::vector<ShownMessage>{info_box("Chanson supprimée de la bibliothèque.")});
}

// Rows another program wrote: a title that is not UTF-8 text cannot be shown or found again, so
// it is passed over, with one diagnostic line; a number stored in the title column is its text.
TEST_F(LibraryMenuTest, TitlesThatAreNotTextArePassedOverWithOneLine) {
    PeerConnection other("tonnelix.db");
    // Of the four rows, the NULL, the blob and the invalid UTF-8 are passed over, which gives the
    // 3 in the expected line; 42 is kept.
    ASSERT_EQ(other.exec("INSERT INTO songs (title, file_path) VALUES"
                         " (NULL, '/m/nul.mp3'), (X'4E6F6972', '/m/blob.mp3'),"
                         " (CAST(X'C328' AS TEXT), '/m/invalide.mp3'), (42, '/m/42.mp3')"),
              "");
    ::testing::internal::CaptureStdout();
    // Capture starts just before the two reads and the whole output is compared, so a second
    // diagnostic line would fail the test.
    app->load_library();
    app->load_library();  // said once, not at every read
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Titres illisibles ignorés (ni texte ni UTF-8) : 3\n");
    // In the file's order, through its title index.
    EXPECT_EQ(list_rows(app->library_listbox), QStringList({"42", "Alpha", "Bravo", "Charlie"}));
    // Only the path handed to the player is checked, as the test creates no file at /m/42.mp3.
    menu("Alpha", "42", "Lire la musique");
    EXPECT_EQ(app->player->file_path(), "/m/42.mp3");
}

// The menu was posted for a song that another program has removed since: nothing is said to be
// removed, and the list is the file's again.
TEST_F(LibraryMenuTest, RemovingASongGoneSinceSaysSoAndShowsTheFile) {
    // `menu()` presses and chooses in one go; here the steps are separate so that the row can be
    // deleted while the menu is open. The deletion goes through another connection, not through
    // the program's own store.
    right_press(app->library_listbox, row_y(app->library_listbox, row_of("Bravo")));
    ASSERT_EQ(shown_menu(root), app->right_click_menu);
    ASSERT_EQ(PeerConnection("tonnelix.db").exec("DELETE FROM songs WHERE title = 'Bravo'"), "");
    ASSERT_TRUE(choose(shown_menu(root), "Supprimer de la bibliothèque"));
    EXPECT_EQ(dialogs.messages, std::vector<ShownMessage>{
                                    error_box("Cette chanson n'est plus dans la bibliothèque.")});
    // The test does not reload the list itself: the refused removal has to do it.
    EXPECT_EQ(list_rows(app->library_listbox), QStringList({"Alpha", "Charlie"}));
}

}  // namespace
}  // namespace tonnelix
