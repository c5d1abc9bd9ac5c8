/*
 * Runs the program on a small library, sends it key events and checks what they did to the player,
 * the focus, the open windows and the store. Most of it is a table: for each row, `where` sets the
 * scene and returns the widget to type on, type_key presses the row's key there, and `check` looks
 * at the outcome. Both functions are handed the fixture, so they share one running program and its
 * scripted dialogs. The remaining tests follow the focus itself, on a change of screen and through
 * Tab.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <filesystem>
#include <functional>

#include "library/title_list_model.h"
#include "support/app_fixture.h"
#include "support/list_rows.h"
#include "support/screen_controls.h"
#include "support/silence_wav.h"
#include "support/windows.h"

namespace tonnelix {
namespace {

using namespace test_support;

// The program with three long songs, one playlist holding the first, and the window active, as
// a user at the keyboard has it.
class KeyboardTest : public AppTest {
  public:  // the table of cases below drives the fixture
    // The songs and the playlist go in before start(), so the program opens on a filled library.
    // The window must be active as well: Qt reports no focus widget for an application without an
    // active window, and the cases here depend on the focus.
    void SetUp() override {
        AppTest::SetUp();
        add_silent_songs({"Alpha", "Bravo", "Charlie"}, 30, "P");
        start();
        show_active();
    }

    QListView* list() { return app->library_listbox; }
    QWidget* pause_button() { return control_of(app->player_screen(), "play_button"); }
    int row_of(const QString& title) { return list_rows(list()).indexOf(title); }
    // Makes `title` the library list's current row, as arrow keys would, and focuses the list.
    QWidget* current(const QString& title) {
        list()->setFocus();
        list()->setCurrentIndex(app->library_model->index(row_of(title)));
        return list();
    }
    // Plays Bravo on the player screen, 10 s in, with the focus where the screen puts it.
    QWidget* playing_bravo() {
        app->play_song_by_title("Bravo");
        // Its length is probed off the event loop: the slider has its range once it is known.
        EXPECT_TRUE(QTest::qWaitFor([&] { return app->player->length() > 0; }, 2000));
        // With 30 s songs, 10 s leaves room on both sides: five seconds back is 5, five forward is
        // 15, and neither meets an end of the track.
        app->player->seek_to(10);
        // Read from the application rather than assumed, so the key cases also depend on the
        // screen having placed the focus. Null if nothing has it, which the test body checks
        // before typing.
        return QApplication::focusWidget();
    }
    // Brings the last window with this title to the front, focuses its list and makes the first
    // row current, so that a key typed next acts on that row. The caller must have opened such a
    // window already, because back() needs at least one match.
    QWidget* newest(const char* title) {
        QWidget* window = windows_titled(root, title).back();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QListWidget* names = list_in(window);
        names->setFocus();
        names->setCurrentRow(0);
        return names;
    }
    // Compares the whole text of each entry and leaves the menu open, so a case can ask about
    // several entries in turn or choose one afterwards. False when no menu is posted.
    bool shows_menu_with(const QString& entry) {
        QMenu* menu = shown_menu(root);
        if (!menu) return false;
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) return true;
        }
        return false;
    }
};

// A key pressed on `widget` and released wherever the focus then is, as a keyboard delivers it
// (a key that moves the focus has its release go to the new place). No text goes with it, so
// media keys work the same way.
void type_key(QWidget* widget, QKeyCombination key) {
    QTest::sendKeyEvent(QTest::Press, widget, key.key(), QString(), key.keyboardModifiers());
    // Looked up after the press, since the press may have moved the focus. With no focus widget at
    // all, the release goes where the press went.
    QWidget* now = QApplication::focusWidget() ? QApplication::focusWidget() : widget;
    QTest::sendKeyEvent(QTest::Release, now, key.key(), QString(), key.keyboardModifiers());
}

// One row of the table. Both functions take the fixture as an argument because the rows are built
// once, before any test object exists.
struct KeyCase {
    const char* name;
    std::function<QWidget*(KeyboardTest&)> where;  // sets the scene; the widget with the focus
    QKeyCombination key;
    // Returns nothing, which lets it use the ASSERT_ macros; `where` returns a widget and so has
    // to keep to EXPECT_.
    std::function<void(KeyboardTest&)> check;
};

// Each name ends up in a test's name, so it has to be unique and made of letters and digits.
const KeyCase kKeys[] = {
    // Library screen.
    {"ReturnPlaysTheCurrentRow", [](KeyboardTest& t) { return t.current("Bravo"); },
     QKeyCombination(Qt::Key_Return),
     [](KeyboardTest& t) {
         EXPECT_EQ(t.app->player_screen()->shown_title(), "Bravo");
         EXPECT_TRUE(t.app->player->playing());
         EXPECT_TRUE(t.app->player_screen()->isVisible());
     }},
    {"EnterPlaysTheCurrentRow", [](KeyboardTest& t) { return t.current("Charlie"); },
     QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter),
     [](KeyboardTest& t) { EXPECT_EQ(t.app->player_screen()->shown_title(), "Charlie"); }},
    {"MenuKeyPostsTheMenuForTheCurrentRow", [](KeyboardTest& t) { return t.current("Bravo"); },
     QKeyCombination(Qt::Key_Menu),
     [](KeyboardTest& t) {
         ASSERT_EQ(shown_menu(t.root), t.app->right_click_menu);
         ASSERT_TRUE(choose(shown_menu(t.root), "Supprimer de la bibliothèque"));
         // Bravo gone and Alpha still there: the menu acted on the current row, not on the first.
         EXPECT_EQ(t.store->path_of_title("Bravo"), std::nullopt);
         EXPECT_NE(t.store->path_of_title("Alpha"), std::nullopt);
     }},
    {"ShiftF10PostsTheMenuForTheCurrentRow", [](KeyboardTest& t) { return t.current("Charlie"); },
     Qt::SHIFT | Qt::Key_F10,
     [](KeyboardTest& t) {
         ASSERT_TRUE(t.shows_menu_with("Lire la musique"));
         ASSERT_TRUE(choose(shown_menu(t.root), "Lire la musique"));
         EXPECT_EQ(t.app->player_screen()->shown_title(), "Charlie");
     }},
    {"CtrlFFocusesTheSearchFieldWithItsTextSelected",
     [](KeyboardTest& t) {
         // The focus starts on another widget and setting the text selects nothing, so both
         // results must come from the key.
         t.app->search_entry->setText("abc");
         t.app->import_button->setFocus();
         return static_cast<QWidget*>(t.app->import_button);
     },
     Qt::CTRL | Qt::Key_F,
     [](KeyboardTest& t) {
         EXPECT_TRUE(t.app->search_entry->hasFocus());
         EXPECT_EQ(t.app->search_entry->selectedText(), "abc");
     }},
    {"DownInTheSearchFieldGoesToTheFirstRow",
     [](KeyboardTest& t) {
         t.app->search_entry->setFocus();
         return static_cast<QWidget*>(t.app->search_entry);
     },
     QKeyCombination(Qt::Key_Down),
     [](KeyboardTest& t) {
         EXPECT_TRUE(t.list()->hasFocus());
         EXPECT_EQ(t.list()->currentIndex().row(), 0);
     }},
    {"EscapeInTheSearchFieldShowsTheWholeLibrary",
     [](KeyboardTest& t) {
         t.app->search_entry->setFocus();
         // Typing narrows three rows to one, as "char" matches Charlie without regard to case.
         // Checking this first proves that Escape had a filter to undo.
         QTest::keyClicks(t.app->search_entry, "char");
         EXPECT_EQ(list_rows(t.list()), QStringList{"Charlie"});
         return static_cast<QWidget*>(t.app->search_entry);
     },
     QKeyCombination(Qt::Key_Escape),
     [](KeyboardTest& t) {
         EXPECT_EQ(t.app->search_entry->text(), "");
         EXPECT_EQ(list_rows(t.list()).size(), 3);
     }},
    // Player screen: the focus is on the pause button.
    {"SpacePressesThePauseButton", [](KeyboardTest& t) { return t.playing_bravo(); },
     QKeyCombination(Qt::Key_Space),
     [](KeyboardTest& t) {
         EXPECT_EQ(QApplication::focusWidget(), t.pause_button());
         EXPECT_TRUE(t.app->player->paused());
         EXPECT_EQ(t.app->player_screen()->button_text(), "Reprendre");
     }},
    {"RightSeeksFiveSecondsForward", [](KeyboardTest& t) { return t.playing_bravo(); },
     QKeyCombination(Qt::Key_Right),
     [](KeyboardTest& t) {
         // 10 + 5 = 15. The tolerance allows for the sound that plays between the seek and this
         // check; the slider counts in whole seconds, so it is compared exactly.
         EXPECT_NEAR(t.app->player->position(), 15, 0.5);
         EXPECT_EQ(t.app->player_screen()->slider_value(), 15);
     }},
    {"LeftSeeksFiveSecondsBack", [](KeyboardTest& t) { return t.playing_bravo(); },
     QKeyCombination(Qt::Key_Left),
     [](KeyboardTest& t) { EXPECT_NEAR(t.app->player->position(), 5, 0.5); }},
    {"HomeGoesToTheStart", [](KeyboardTest& t) { return t.playing_bravo(); },
     QKeyCombination(Qt::Key_Home),
     [](KeyboardTest& t) { EXPECT_LT(t.app->player->position(), 0.5); }},
    {"EscapeGoesBackToTheLibrary", [](KeyboardTest& t) { return t.playing_bravo(); },
     QKeyCombination(Qt::Key_Escape),
     [](KeyboardTest& t) {
         EXPECT_TRUE(t.app->main_frame->isVisible());
         EXPECT_TRUE(t.app->player->playing());  // the sound goes on
     }},
    // Media keys, anywhere in the main window.
    {"MediaPlayPauseIsThePauseButton", [](KeyboardTest& t) { return t.playing_bravo(); },
     QKeyCombination(Qt::Key_MediaTogglePlayPause),
     [](KeyboardTest& t) { EXPECT_EQ(t.app->player_screen()->button_text(), "Reprendre"); }},
    {"MediaPauseThenMediaPlay",
     [](KeyboardTest& t) {
         // Pausing is part of the scene and happens on the library list, so the case covers both
         // media keys away from the player screen.
         t.playing_bravo();
         t.app->show_library();
         type_key(t.list(), QKeyCombination(Qt::Key_MediaPause));
         EXPECT_TRUE(t.app->player->paused());
         return static_cast<QWidget*>(t.list());
     },
     QKeyCombination(Qt::Key_MediaPlay),
     [](KeyboardTest& t) {
         EXPECT_TRUE(t.app->player->playing());
         EXPECT_FALSE(t.app->player->paused());
     }},
    {"MediaStopStops", [](KeyboardTest& t) { return t.playing_bravo(); },
     QKeyCombination(Qt::Key_MediaStop),
     [](KeyboardTest& t) {
         // Stopped differs from paused: the position returns to 00:00 while the 30 s length stays
         // shown, and the button reads Play instead of Reprendre.
         EXPECT_FALSE(t.app->player->playing());
         EXPECT_EQ(t.app->player_screen()->shown_time(), "00:00 / 00:30");
         EXPECT_EQ(t.app->player_screen()->button_text(), "Play");
     }},
    // Playlists window.
    {"ReturnOpensTheCurrentPlaylist",
     [](KeyboardTest& t) {
         t.app->view_playlists();
         return t.newest("Mes Playlists");
     },
     QKeyCombination(Qt::Key_Return),
     [](KeyboardTest& t) {
         ASSERT_EQ(windows_titled(t.root, "Playlist").size(), 1u);
         EXPECT_EQ(list_rows(list_in(windows_titled(t.root, "Playlist")[0])), QStringList{"Alpha"});
     }},
    {"F2RenamesTheCurrentPlaylist",
     [](KeyboardTest& t) {
         t.app->view_playlists();
         t.dialogs.text_answers.push_back(QStringLiteral("Renommée"));
         return t.newest("Mes Playlists");
     },
     QKeyCombination(Qt::Key_F2),
     [](KeyboardTest& t) {
         // P was the only playlist, so a list holding just the new name means it was renamed
         // rather than joined by another.
         EXPECT_EQ(t.store->all_playlist_names(), std::vector<std::string>{"Renommée"});
     }},
    {"MenuKeyPostsThePlaylistMenu",
     [](KeyboardTest& t) {
         t.app->view_playlists();
         return t.newest("Mes Playlists");
     },
     QKeyCombination(Qt::Key_Menu),
     [](KeyboardTest& t) {
         EXPECT_TRUE(t.shows_menu_with("Supprimer la playlist"));
         EXPECT_TRUE(t.shows_menu_with("Renommer la playlist"));
         EXPECT_TRUE(t.shows_menu_with("Exporter la playlist"));
     }},
    // Playlist window.
    {"ReturnPlaysTheCurrentTrack",
     [](KeyboardTest& t) {
         t.app->open_playlist(*t.store->playlist_id_of_name("P"));
         return t.newest("Playlist");
     },
     QKeyCombination(Qt::Key_Return),
     [](KeyboardTest& t) {
         EXPECT_EQ(t.app->player_screen()->shown_title(), "Alpha");
         EXPECT_TRUE(t.app->player->playing());
     }},
    {"ShiftF10PostsTheTrackMenu",
     [](KeyboardTest& t) {
         t.app->open_playlist(*t.store->playlist_id_of_name("P"));
         return t.newest("Playlist");
     },
     Qt::SHIFT | Qt::Key_F10,
     [](KeyboardTest& t) { EXPECT_TRUE(t.shows_menu_with("Supprimer de la playlist")); }},
    // Playlist chooser.
    {"ReturnInTheChooserIsAjouter",
     [](KeyboardTest& t) {
         type_key(t.current("Bravo"), QKeyCombination(Qt::Key_Menu));
         EXPECT_TRUE(choose(shown_menu(t.root), "Ajouter à une playlist"));
         return t.newest("Choisir une Playlist");
     },
     QKeyCombination(Qt::Key_Return),
     [](KeyboardTest& t) {
         EXPECT_EQ(t.dialogs.messages,
                   std::vector<ShownMessage>{info_box("Chanson ajoutée à la playlist.")});
         EXPECT_EQ(t.store->playlist_tracks(*t.store->playlist_id_of_name("P")).size(), 2u);
     }},
    {"EscapeClosesTheChooser",
     [](KeyboardTest& t) {
         type_key(t.current("Bravo"), QKeyCombination(Qt::Key_Menu));
         EXPECT_TRUE(choose(shown_menu(t.root), "Ajouter à une playlist"));
         return t.newest("Choisir une Playlist");
     },
     QKeyCombination(Qt::Key_Escape),
     [](KeyboardTest& t) {
         // The windows are counted after settling. The empty message list shows that Escape did
         // not act as Ajouter, which would have shown its confirmation.
         t.settle();
         EXPECT_TRUE(windows_titled(t.root, "Choisir une Playlist").empty());
         EXPECT_TRUE(t.dialogs.messages.empty());
     }},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class KeyTest : public KeyboardTest, public ::testing::WithParamInterface<KeyCase> {};

// Runs once per row of kKeys, in the order scene, key, check. A failed EXPECT_ in the scene does
// not stop the case; a null widget does, because type_key would send the press to it.
TEST_P(KeyTest, DoesWhatTheMouseDoes) {
    QWidget* focus = GetParam().where(*this);
    ASSERT_NE(focus, nullptr);
    type_key(focus, GetParam().key);
    GetParam().check(*this);
}

// The generator turns a row into a readable test name, such as
// Keys/KeyTest.DoesWhatTheMouseDoes/SpacePressesThePauseButton.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTest, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, ThePlayerScreenTakesTheFocusToItsPauseButton) {
    app->go_to_player_button->click();
    EXPECT_EQ(QApplication::focusWidget(), pause_button());
}

TEST_F(KeyboardTest, TabFollowsTheVisualOrderOfEachScreen) {
    const std::vector<QWidget*> library = {app->import_button,        app->search_entry,
                                           app->library_listbox,      app->create_playlist_button,
                                           app->load_playlist_button, app->go_to_player_button};
    const std::vector<QWidget*> player = {control_of(app->player_screen(), "progress_scale"),
                                          pause_button(),
                                          control_of(app->player_screen(), "back_button")};
    for (const auto& [screen, order] : {std::pair{"library", library}, {"player", player}}) {
        // Compared as std::string, since comparing two `const char*` would compare addresses. The
        // library is on show from the start, so just the second round switches screens.
        if (std::string(screen) == "player") app->show_player();
        order.front()->setFocus(Qt::TabFocusReason);
        for (std::size_t i = 1; i < order.size(); ++i) {
            // Tab goes to the widget that really has the focus, not to the expected one, so one
            // misplaced widget can fail the later steps too.
            type_key(QApplication::focusWidget(), QKeyCombination(Qt::Key_Tab));
            EXPECT_EQ(QApplication::focusWidget(), order[i]) << screen << " step " << i;
        }
    }
}

TEST_F(KeyboardTest, TabFollowsTheVisualOrderOfThePlaylistsWindow) {
    app->view_playlists();
    QWidget* window = windows_titled(root, "Mes Playlists").back();
    std::vector<QWidget*> order = {list_in(window)};
    // The buttons are looked up by text, one by one, because the order findChildren returns need
    // not be the order on screen.
    for (const char* text :
         {"Créer une Playlist", "Importer une playlist", "Retour à la bibliothèque"}) {
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (b->text() == QString::fromUtf8(text)) order.push_back(b);
        }
    }
    // One list and three buttons. A missing or repeated text changes the count and stops the test
    // before the steps become misleading.
    ASSERT_EQ(order.size(), 4u);
    // The window's own focus: it moves as the user's keys move it once the window is in front.
    order.front()->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(window->focusWidget(), order[i]) << "step " << i;
    }
    // Qt reports Shift+Tab as Key_Backtab. From the last widget, order[3], it leads back to
    // order[2], the import button.
    QTest::keyClick(window->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(window->focusWidget(), order[2]);
    // The button is pressed from the keyboard as the others are.
    QTest::keyClick(order[2], Qt::Key_Space);
    ASSERT_FALSE(dialogs.file_dialogs.empty());
    EXPECT_EQ(dialogs.file_dialogs.back().first, "Importer une playlist");
}

}  // namespace
}  // namespace tonnelix
