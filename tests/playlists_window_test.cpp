/*
 * Drives the playlists windows the way a user would, with scripted replies in place of the text
 * dialogs, then checks the store, the message boxes and the windows left open. A test queues its
 * reply first, performs the click or menu choice that asks for it, and reads the results back. A
 * window lists the playlists as they stood when it opened, so several tests keep an older window
 * while the store changes beneath it. Windows are found by title, and the tests count on a newer
 * one coming later in that list.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "support/app_fixture.h"
#include "support/list_rows.h"
#include "support/windows.h"

namespace tonnelix {
namespace {

using namespace test_support;

class PlaylistsWindowTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        start();
        root->show();
    }
    std::vector<QWidget*> windows() { return windows_titled(root, "Mes Playlists"); }
    // Must run before the action that prompts, since the prompt takes its reply while the action
    // is under way. No value stands for a cancelled dialog, an empty string for one accepted with
    // nothing typed.
    void answer(std::optional<QString> text) { dialogs.text_answers.push_back(std::move(text)); }
    // Matches the whole text exactly and gives null when no button has it; callers that click the
    // result at once rely on the text being right.
    QPushButton* button(QWidget* window, const QString& text) {
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (b->text() == text) return b;
        }
        return nullptr;
    }
    // Posts the menu for `row` of a playlists window and chooses `entry`.
    void menu_on_row(QWidget* window, int row, const QString& entry) {
        right_press(list_in(window), row_y(list_in(window), row));
        QMenu* menu = shown_menu(root);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(choose(menu, entry));
    }
    QStringList names() { return qstrings(store->all_playlist_names()); }
};

TEST_F(PlaylistsWindowTest, CreatingOpensAWindowThatListsThePlaylist) {
    answer("Soirée");
    app->create_playlist_button->click();
    ASSERT_EQ(dialogs.prompts.size(), 1u);
    EXPECT_EQ(dialogs.prompts[0].title, "Créer Playlist");
    EXPECT_EQ(dialogs.prompts[0].prompt, "Nom de la playlist :");
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(list_rows(list_in(windows()[0])), QStringList{"Soirée"});
    EXPECT_TRUE(dialogs.messages.empty());  // no box after a creation
    EXPECT_NE(button(windows()[0], "Créer une Playlist"), nullptr);
    EXPECT_FALSE(windows()[0]->isModal());
}

TEST_F(PlaylistsWindowTest, ADuplicateNameGetsTheBoxAndNoWindowButCaseCounts) {
    store->add_playlist("Jazz");
    answer("Jazz");
    app->create_playlist();
    EXPECT_EQ(dialogs.messages,
              std::vector<ShownMessage>{error_box("Cette playlist existe déjà.")});
    EXPECT_TRUE(windows().empty());
    answer("jazz");
    app->create_playlist();
    EXPECT_EQ(windows().size(), 1u);
    EXPECT_EQ(names().size(), 2);
}

TEST_F(PlaylistsWindowTest, CancelAndEmptyAnswersStopQuietlyButBlanksAreAName) {
    answer(std::nullopt);
    app->create_playlist();
    answer("");
    app->create_playlist();
    EXPECT_TRUE(windows().empty());
    EXPECT_TRUE(names().isEmpty());
    answer("   ");
    app->create_playlist();
    EXPECT_EQ(names(), QStringList{"   "});
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PlaylistsWindowTest, NamesAreStoredAndShownVerbatim) {
    for (const char* n : {"L'été \"chaud\"", "x'); DROP TABLE playlists;--", "Ça va"}) {
        answer(QString::fromUtf8(n));
        app->create_playlist();
    }
    // Each creation opened a window, so the earlier ones list one and two names; only the last
    // lists all three.
    QStringList shown = list_rows(list_in(windows().back()));
    // Both sides are sorted because the test is about the text of the names, not about the order
    // the window or the store gives them.
    shown.sort();
    QStringList stored = names();
    stored.sort();
    EXPECT_EQ(shown, stored);
    EXPECT_TRUE(stored.contains("x'); DROP TABLE playlists;--"));
}

TEST_F(PlaylistsWindowTest, CreatingFromAWindowLeavesItAsItWasAndOpensAnother) {
    store->add_playlist("Un");
    app->load_playlist_button->click();
    ASSERT_EQ(windows().size(), 1u);
    QWidget* first = windows()[0];
    answer("Deux");
    button(first, "Créer une Playlist")->click();
    ASSERT_EQ(windows().size(), 2u);
    EXPECT_EQ(list_rows(list_in(first)), QStringList{"Un"});
    EXPECT_EQ(list_rows(list_in(windows()[1])).size(), 2);
}

TEST_F(PlaylistsWindowTest, RetourClosesThatWindowOnly) {
    app->view_playlists();
    app->view_playlists();
    app->show_player();
    button(windows()[0], "Retour à la bibliothèque")->click();
    // Lets the close take effect before the windows are counted again.
    AppTest::settle();
    EXPECT_EQ(windows().size(), 1u);
    EXPECT_TRUE(app->player_screen()->isVisible());  // the main window keeps its screen
}

TEST_F(PlaylistsWindowTest, DeletingRemovesTheRowUnderThePointerWithItsTracks) {
    store->add_song("Chanson", "/m/Chanson.mp3");
    store->add_playlist("Gardée");
    store->add_playlist("Supprimée");
    RowId song = *store->song_id_of_title("Chanson");
    // The same song goes into both playlists, so that the deletion can be seen to drop one
    // membership and keep the other.
    store->add_song_to_playlist(*store->playlist_id_of_name("Gardée"), song);
    // Taken now because the name finds nothing once the playlist is deleted, while the check for
    // leftover tracks still needs the identifier.
    RowId doomed = *store->playlist_id_of_name("Supprimée");
    store->add_song_to_playlist(doomed, song);
    app->view_playlists();
    QWidget* window = windows()[0];
    QListWidget* list = list_in(window);
    int kept_row = list_rows(list).indexOf("Gardée");
    int doomed_row = list_rows(list).indexOf("Supprimée");
    list->setCurrentRow(kept_row);  // selected: not what the menu acts on

    menu_on_row(window, doomed_row, "Supprimer la playlist");
    EXPECT_EQ(dialogs.messages,
              std::vector<ShownMessage>{info_box("La playlist 'Supprimée' a été supprimée.")});
    EXPECT_EQ(names(), QStringList{"Gardée"});
    EXPECT_TRUE(store->playlist_tracks(doomed).empty());
    EXPECT_EQ(store->playlist_tracks(*store->playlist_id_of_name("Gardée")).size(), 1u);
    EXPECT_EQ(list->currentRow(), kept_row);  // the selection is untouched
    ASSERT_EQ(windows().size(), 2u);
    EXPECT_EQ(list_rows(list_in(windows()[1])), QStringList{"Gardée"});
    EXPECT_EQ(list_rows(list), (QStringList{"Gardée", "Supprimée"}));  // the old snapshot stays
}

TEST_F(PlaylistsWindowTest, RenamingToANewNameToItsOwnNameAndToAnothersName) {
    store->add_playlist("Rock");
    store->add_playlist("Pop");
    struct Case {
        QString new_name;
        ShownMessage message;
        bool opens_window;
    };
    // The cases run in order on one store. Refusing "Pop" leaves "Rock" in place, renaming it to
    // itself is accepted, and so the third case still starts from "Rock".
    const Case cases[] = {
        {"Pop", error_box("Ce nom de playlist existe déjà."), false},
        {"Rock", info_box("La playlist a été renommée en 'Rock'."), true},
        {"Roc'k \"n\" roll", info_box("La playlist a été renommée en 'Roc'k \"n\" roll'."), true},
    };
    QString subject = "Rock";  // the playlist renamed, under its current name
    for (const Case& c : cases) {
        // Leftover windows would shift windows()[0] and the count below; with them closed, 1 means
        // no new window and 2 means the rename opened one.
        for (QWidget* w : windows()) w->close();
        AppTest::settle();
        dialogs.messages.clear();
        app->view_playlists();
        QWidget* window = windows()[0];
        answer(c.new_name);
        int row = list_rows(list_in(window)).indexOf(subject);
        menu_on_row(window, row, "Renommer la playlist");
        EXPECT_EQ(dialogs.messages, std::vector<ShownMessage>{c.message})
            << c.new_name.toStdString();
        EXPECT_EQ(windows().size(), c.opens_window ? 2u : 1u) << c.new_name.toStdString();
        if (c.opens_window) subject = c.new_name;
    }
    EXPECT_EQ(dialogs.prompts.back().title, "Renommer Playlist");
    EXPECT_EQ(dialogs.prompts.back().prompt, "Nouveau nom de la playlist :");
    QStringList stored = names();
    stored.sort();
    EXPECT_EQ(stored, (QStringList{"Pop", "Roc'k \"n\" roll"}));
}

TEST_F(PlaylistsWindowTest, CancellingTheRenameChangesNothing) {
    store->add_playlist("Rock");
    app->view_playlists();
    answer(std::nullopt);
    menu_on_row(windows()[0], 0, "Renommer la playlist");
    // An accepted empty name ends like a cancel. Neither attempt opens a window, so windows()[0]
    // is the same window both times.
    answer("");
    menu_on_row(windows()[0], 0, "Renommer la playlist");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(names(), QStringList{"Rock"});
    EXPECT_EQ(windows().size(), 1u);
}

TEST_F(PlaylistsWindowTest, AStaleWindowReportsAPlaylistDeletedSince) {
    store->add_playlist("Éphémère");
    app->view_playlists();
    QWidget* stale = windows()[0];
    app->view_playlists();
    menu_on_row(windows()[1], 0, "Supprimer la playlist");  // deleted from the newer window
    dialogs.messages.clear();

    // The prompt comes before the store is asked about the playlist, so a reply is needed even
    // though the row is gone.
    answer("Renommée");
    menu_on_row(stale, 0, "Renommer la playlist");
    EXPECT_EQ(dialogs.messages,
              std::vector<ShownMessage>{error_box("Cette playlist n'existe plus.")});
    EXPECT_TRUE(names().isEmpty());
    EXPECT_TRUE(list_rows(list_in(windows().back())).isEmpty());  // a fresh window opens after it

    // Deleting it again from the stale window: it is gone either way.
    dialogs.messages.clear();
    menu_on_row(stale, 0, "Supprimer la playlist");
    EXPECT_EQ(dialogs.messages,
              std::vector<ShownMessage>{info_box("La playlist 'Éphémère' a été supprimée.")});
}

TEST_F(PlaylistsWindowTest, AStaleWindowStillReachesARenamedPlaylistByIdentifier) {
    store->add_playlist("Ancien");
    app->view_playlists();
    QWidget* stale = windows()[0];
    // Goes straight to the store, so no new window opens and the stale one still shows "Ancien".
    store->rename_playlist("Nouveau", *store->playlist_id_of_name("Ancien"));
    menu_on_row(stale, 0, "Supprimer la playlist");
    EXPECT_TRUE(names().isEmpty());
    // The box quotes the text of the row as the window shows it, "Ancien", although the playlist
    // removed is by now called "Nouveau".
    EXPECT_EQ(dialogs.messages,
              std::vector<ShownMessage>{info_box("La playlist 'Ancien' a été supprimée.")});
}

}  // namespace
}  // namespace tonnelix
