#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <filesystem>

#include "library/title_list_model.h"
#include "support/app_fixture.h"
#include "support/list_rows.h"
#include "support/typing.h"
#include "support/windows.h"

namespace tonnelix {
namespace {

using namespace testing;

class LibraryMenuTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        for (const char* title : {"Alpha", "Bravo", "Charlie"}) {
            std::string file = path(std::string(title) + ".mp3");
            std::filesystem::copy_file(fixture("cbr.mp3"), file);
            store->add_song(title, file);
        }
        start();
        root->show();
    }
    int row_of(const QString& title) { return list_rows(app->library_listbox).indexOf(title); }
    // Selects `selected`, right-presses on `pointed` and chooses `entry`.
    void menu(const QString& selected, const QString& pointed, const QString& entry) {
        app->library_listbox->setCurrentIndex(app->library_model->index(row_of(selected)));
        right_press(app->library_listbox, row_y(app->library_listbox, row_of(pointed)));
        QMenu* shown = shown_menu(root);
        ASSERT_EQ(shown, app->right_click_menu);
        ASSERT_TRUE(choose(shown, entry));
    }
    std::vector<QWidget*> choosers() { return windows_titled(root, "Choisir une Playlist"); }
    QPushButton* add_button(QWidget* chooser) { return chooser->findChild<QPushButton*>(); }
    std::size_t memberships(const char* playlist) {
        return store->playlist_tracks(*store->playlist_id_of_name(playlist)).size();
    }
};

TEST_F(LibraryMenuTest, EveryEntryActsOnTheRowUnderThePointerNotTheSelectedOne) {
    menu("Alpha", "Bravo", "Lire la musique");
    EXPECT_EQ(app->song_title->text(), "Bravo");
    EXPECT_TRUE(app->playing);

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

TEST_F(LibraryMenuTest, APressBelowTheLastRowIsForTheLastRow) {
    right_press(app->library_listbox, app->library_listbox->viewport()->height() - 3);
    ASSERT_NE(shown_menu(root), nullptr);
    ASSERT_TRUE(choose(shown_menu(root), "Lire la musique"));
    EXPECT_EQ(app->song_title->text(), list_rows(app->library_listbox).last());
}

TEST_F(LibraryMenuTest, RemovalKeepsMembershipsRefillsAndKeepsTheFieldAndThePlayback) {
    store->add_playlist("P");
    store->add_playlist("Q");
    RowId bravo = *store->song_id_of_title("Bravo");
    store->add_song_to_playlist(*store->playlist_id_of_name("P"), bravo);
    store->add_song_to_playlist(*store->playlist_id_of_name("Q"), bravo);
    app->play_song_by_title("Bravo");
    app->show_library();
    type_text(app->search_entry, "a");
    menu("Alpha", "Bravo", "Supprimer de la bibliothèque");

    EXPECT_EQ(dialogs.messages,
              std::vector<ShownMessage>{info_box("Chanson supprimée de la bibliothèque.")});
    EXPECT_EQ(list_rows(app->library_listbox), (QStringList{"Alpha", "Charlie"}));
    EXPECT_EQ(app->search_entry->text(), "a");
    EXPECT_EQ(memberships("P"), 0u);  // hidden by the join...
    sqlite3* db = nullptr;
    sqlite3_open("tonnelix.db", &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM playlist_songs", -1, &stmt, nullptr);
    sqlite3_step(stmt);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 2);  // ...but both rows stay
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    EXPECT_TRUE(app->playing);
    EXPECT_TRUE(audio->is_active());
}

TEST_F(LibraryMenuTest, AddingTwiceKeepsOneRowAndConfirmsBothTimes) {
    store->add_playlist("P");
    menu("Alpha", "Alpha", "Ajouter à une playlist");
    QWidget* chooser = choosers()[0];
    list_in(chooser)->setCurrentRow(0);
    add_button(chooser)->click();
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
    EXPECT_TRUE(rows_of(list_in(chooser)).isEmpty());
    add_button(chooser)->click();
    store->add_playlist("P");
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
    app->songs.remove_song("Alpha");
    app->songs.add_song("Alpha", path("Alpha.mp3").c_str());
    dialogs.messages.clear();
    add_button(for_alpha)->click();
    EXPECT_EQ(dialogs.messages, std::vector<ShownMessage>{
                                    error_box("Cette chanson n'est plus dans la bibliothèque.")});
    EXPECT_EQ(memberships("P"), 0u);
}

TEST_F(LibraryMenuTest, AnEmptyTitleIsARowLikeAnyOther) {
    app->songs.add_song("", path("Alpha.mp3").c_str());
    app->load_library();
    menu("Alpha", "", "Supprimer de la bibliothèque");
    EXPECT_EQ(store->path_of_title(""), std::nullopt);
    EXPECT_EQ(dialogs.messages,
              std::vector<ShownMessage>{info_box("Chanson supprimée de la bibliothèque.")});
}

TEST_F(LibraryMenuTest, ARightPressOnAnEmptyListPostsNoMenu) {
    for (const char* t : {"Alpha", "Bravo", "Charlie"}) app->songs.remove_song(t);
    app->load_library();
    ::testing::internal::CaptureStdout();
    right_press(app->library_listbox, 10);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Erreur avec le menu contextuel : ", 0), 0u) << out;
    EXPECT_EQ(shown_menu(root), nullptr);
}

}  // namespace
}  // namespace tonnelix
