#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "library/title_list_model.h"
#include "support/app_fixture.h"
#include "support/list_rows.h"
#include "support/screen_controls.h"
#include "support/silence_wav.h"
#include "support/windows.h"
#include "ui/dialogs.h"

namespace tonnelix {
namespace {

using namespace test_support;

// The program with two long songs and one playlist, its window active, as a user at the keyboard
// has it: wherever a switch or a closing window leaves the focus, the next key goes there.
class FocusTest : public AppTest {
  public:  // the table of cases below drives the fixture
    void SetUp() override {
        AppTest::SetUp();
        add_silent_songs({"Alpha", "Bravo"}, 30, "P");
        start();
        show_active();
    }

    // A key typed where the focus is, as the keyboard sends it.
    static void key(QKeyCombination keys) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no control has the focus";
        QTest::keyClick(focus, keys.key(), keys.keyboardModifiers());
    }
    // Focuses the library list on `title`'s row.
    QListView* list_on(const QString& title) {
        app->library_listbox->setFocus();
        app->library_listbox->setCurrentIndex(
            app->library_model->index(int(list_rows(app->library_listbox).indexOf(title))));
        return app->library_listbox;
    }
    // The newest window with this title, active, with the focus on its list's first row.
    QListWidget* newest(const char* title) {
        const std::vector<QWidget*> open = windows_titled(root, title);
        EXPECT_FALSE(open.empty()) << "no window " << title;
        if (open.empty()) return nullptr;
        QWidget* window = open.back();
        window->activateWindow();
        // The application's own notion: the toolkit's window can say it is active sooner.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 3000));
        QListWidget* rows = list_in(window);
        rows->setFocus();
        rows->setCurrentRow(0);
        return rows;
    }
    // The player screen is up with the focus on its pause button, then Escape goes back.
    void there_and_back_with_escape() {
        EXPECT_EQ(QApplication::focusWidget(), control_of(app->player_screen(), "play_button"));
        key(QKeyCombination(Qt::Key_Escape));
    }
};

struct FocusCase {
    const char* name;
    // Moves the focus, goes somewhere and back; gives the control that must then hold the focus.
    std::function<QWidget*(FocusTest&)> walk;
};

// CTest lists the case by what it checks.
void PrintTo(const FocusCase& c, std::ostream* out) {
    *out << c.name;
}

const FocusCase kWalks[] = {
    // Between the two screens.
    {"PlayFromTheListThenEscapeBackToTheListOnItsRow",
     [](FocusTest& t) -> QWidget* {
         t.list_on("Bravo");
         FocusTest::key(QKeyCombination(Qt::Key_Return));
         t.there_and_back_with_escape();
         EXPECT_EQ(t.app->library_listbox->currentIndex().row(),
                   list_rows(t.app->library_listbox).indexOf("Bravo"));
         return t.app->library_listbox;
     }},
    {"PlayFromTheListThenTheBackButton",
     [](FocusTest& t) -> QWidget* {
         t.list_on("Alpha");
         FocusTest::key(QKeyCombination(Qt::Key_Return));
         EXPECT_EQ(QApplication::focusWidget(), control_of(t.app->player_screen(), "play_button"));
         FocusTest::key(QKeyCombination(Qt::Key_Tab));  // from the pause button to the back button
         EXPECT_EQ(QApplication::focusWidget(), control_of(t.app->player_screen(), "back_button"));
         FocusTest::key(QKeyCombination(Qt::Key_Space));
         return t.app->library_listbox;
     }},
    {"TheSearchFieldThenThePlayerAndEscape",
     [](FocusTest& t) -> QWidget* {
         t.app->search_entry->setFocus();
         QTest::keyClicks(t.app->search_entry, "Br");
         t.app->show_player();
         t.there_and_back_with_escape();
         EXPECT_EQ(t.app->search_entry->text(), "Br");
         return t.app->search_entry;
     }},
    {"TheGoToPlayerButtonThenEscape",
     [](FocusTest& t) -> QWidget* {
         t.app->go_to_player_button->setFocus();
         FocusTest::key(QKeyCombination(Qt::Key_Space));
         t.there_and_back_with_escape();
         return t.app->go_to_player_button;
     }},
    {"APlayFromTheBusWithNothingFocusedComesBackToTheList",
     [](FocusTest& t) -> QWidget* {
         t.root->setFocus();  // no control of the screen has it
         t.app->play_song_by_title("Alpha");
         t.there_and_back_with_escape();
         return t.app->library_listbox;
     }},
    {"ThePlayerScreenTakesTheFocusWhereverItWas",
     [](FocusTest& t) -> QWidget* {
         t.app->import_button->setFocus();
         t.app->show_player();
         return control_of(t.app->player_screen(), "play_button");
     }},
    // Windows that close.
    {"ThePlaylistsWindowGivesItBackToItsButton",
     [](FocusTest& t) -> QWidget* {
         t.app->load_playlist_button->setFocus();
         FocusTest::key(QKeyCombination(Qt::Key_Space));
         t.newest("Mes Playlists")->window()->close();
         return t.app->load_playlist_button;
     }},
    {"APlaylistWindowGivesItBackToThePlaylistsWindow",
     [](FocusTest& t) -> QWidget* {
         t.app->view_playlists();
         QListWidget* playlists = t.newest("Mes Playlists");
         FocusTest::key(QKeyCombination(Qt::Key_Return));
         t.newest("Playlist")->window()->close();
         return playlists;
     }},
    {"TheChooserGivesItBackToTheLibraryList",
     [](FocusTest& t) -> QWidget* {
         QListView* list = t.list_on("Bravo");
         FocusTest::key(Qt::SHIFT | Qt::Key_F10);
         EXPECT_TRUE(choose(shown_menu(t.root), "Ajouter à une playlist"));
         t.newest("Choisir une Playlist");
         FocusTest::key(QKeyCombination(Qt::Key_Escape));
         return list;
     }},
};

class FocusWalkTest : public FocusTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusWalkTest, EndsOnAVisibleControlOfTheActiveWindow) {
    QWidget* expected = GetParam().walk(*this);
    ASSERT_NE(expected, nullptr);
    // A closing window gives the focus back once it is hidden, from the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == expected; }, 2000))
        << "the focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "nothing");
    EXPECT_TRUE(expected->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), expected->window());
}

INSTANTIATE_TEST_SUITE_P(Walks, FocusWalkTest, ::testing::ValuesIn(kWalks),
                         [](const auto& info) { return std::string(info.param.name); });

// The toolkit's own boxes and prompts, answered as a user would once they are up: the control
// that had the focus has it again when they close.
TEST_F(FocusTest, TheToolkitsBoxesAndPromptsGiveTheFocusBack) {
    QtDialogs real;
    const std::pair<const char*, std::function<void()>> shown[] = {
        {"error box", [&] { real.error(root, "Erreur de test"); }},
        {"information box", [&] { real.information(root, "Succès de test"); }},
        {"prompt", [&] { (void)real.ask_text(root, "Créer Playlist", "Nom de la playlist :"); }},
    };
    for (const auto& [what, show] : shown) {
        QListView* list = list_on("Bravo");
        QTimer::singleShot(100, [] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
            }
        });
        show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == list; }, 2000))
            << what;
        EXPECT_EQ(QApplication::activeWindow(), root.data()) << what;
    }
}

}  // namespace
}  // namespace tonnelix
