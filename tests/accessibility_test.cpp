/*
 * Checks what the application's windows tell a screen reader through Qt's accessibility layer. One
 * test opens the library, the player and the playlist windows in turn and walks the tree of each
 * for focusable controls without a name. The other installs a handler that gathers events in
 * g_spoken while the title label is animated, then looks for that label among them. Both start
 * from a store with one song and one playlist, filled before the application starts.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QWidget>

#include "support/app_fixture.h"
#include "support/screen_controls.h"
#include "support/screen_reader.h"
#include "support/windows.h"

namespace tonnelix {
namespace {

using namespace test_support;

// What a screen reader is told while it watches: events that carry a name or a text.
std::vector<std::pair<QObject*, QAccessible::Event>> g_spoken;
// Qt takes a plain function as its handler, which cannot capture the fixture, so the findings go
// to a global list. The object is kept as a bare pointer that the test compares and never follows.
void record(QAccessibleEvent* event) {
    switch (event->type()) {
        case QAccessible::NameChanged:
        case QAccessible::DescriptionChanged:
        case QAccessible::TextUpdated:
        case QAccessible::TextInserted:
        case QAccessible::TextRemoved:
        case QAccessible::ValueChanged:
            g_spoken.emplace_back(event->object(), event->type());
            break;
        default:
            break;
    }
}

class AccessibilityTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        store->add_song("Alpha", fixture("cbr.mp3"));
        store->add_playlist("P");
        store->add_song_to_playlist(*store->playlist_id_of_name("P"),
                                    *store->song_id_of_title("Alpha"));
        start();
        root->show();
    }
    void TearDown() override {
        // The handler goes before the base teardown, so nothing that teardown emits is recorded.
        // The list outlives the fixture and is emptied for the next test.
        QAccessible::installUpdateHandler(nullptr);
        screen_reader_listens(false);
        g_spoken.clear();
        AppTest::TearDown();
    }

    // The shown controls a user can reach by the keyboard in `window` that have no name.
    static QStringList nameless(QWidget* window) {
        QStringList out;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            auto* widget = qobject_cast<QWidget*>(node->object());
            // A node with no widget of its own, such as a list row, is not reported, but its
            // children are still visited. A name made only of spaces counts as none.
            if (widget && widget->isVisible() && widget->focusPolicy() != Qt::NoFocus &&
                node->text(QAccessible::Name).trimmed().isEmpty()) {
                out << QString::fromLatin1(widget->metaObject()->className());
            }
            for (int i = 0; i < node->childCount(); ++i) {
                if (QAccessibleInterface* child = node->child(i)) walk(child);
            }
        };
        walk(QAccessible::queryAccessibleInterface(window));
        return out;
    }
};

TEST_F(AccessibilityTest, EveryFocusableControlOfEveryWindowHasAName) {
    EXPECT_EQ(nameless(root), QStringList{}) << "library screen";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(app->search_entry)->text(QAccessible::Name),
              "Rechercher une chanson");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(app->library_listbox)->text(QAccessible::Name),
              "Bibliothèque de chansons");

    app->play_song_by_title("Alpha");
    EXPECT_EQ(nameless(root), QStringList{}) << "player screen";
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(
        test_support::control_of(app->player_screen(), "progress_scale"));
    EXPECT_EQ(slider->text(QAccessible::Name), "Position dans la chanson");
    // The length is probed off the event loop, and said as soon as it is known.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return slider->text(QAccessible::Description) == "00:00 sur 00:02"; }, 2000))
        << slider->text(QAccessible::Description).toStdString();
    app->player->seek_to(1);
    // Read without waiting, unlike the length above: the description must be up to date when
    // seek_to returns.
    EXPECT_EQ(slider->text(QAccessible::Description), "00:01 sur 00:02");

    app->view_playlists();
    app->open_playlist(*store->playlist_id_of_name("P"));
    app->show_library();
    // The Menu key carries no mouse position, so a row is made current first; row 0 is Alpha, the
    // only song stored.
    app->library_listbox->setCurrentIndex(app->library_listbox->model()->index(0, 0));
    QTest::sendKeyEvent(QTest::Click, app->library_listbox, Qt::Key_Menu, QString(), {});
    ASSERT_TRUE(choose(shown_menu(root), "Ajouter à une playlist"));
    for (const char* title : {"Mes Playlists", "Playlist", "Choisir une Playlist"}) {
        // Stops the test before the [0] below could index an empty list.
        ASSERT_EQ(windows_titled(root, title).size(), 1u) << title;
        EXPECT_EQ(nameless(windows_titled(root, title)[0]), QStringList{}) << title;
    }
    // And the walk does find a control without a name.
    auto* stray = new QLineEdit(app->main_frame);
    // A child added to a window that is already shown stays hidden until show(), and the walk
    // skips hidden widgets.
    stray->show();
    EXPECT_EQ(nameless(root), QStringList{"QLineEdit"});
    delete stray;
}

TEST_F(AccessibilityTest, TheTitleAnimationTellsAScreenReaderNothing) {
    QAccessible::installUpdateHandler(record);
    screen_reader_listens(true);
    // The silence checked below means something only while accessibility is on.
    ASSERT_TRUE(QAccessible::isActive());
    QTest::qWait(700);  // several colours
    // An empty list passes this loop too, which is why the test then provokes an event from the
    // same label.
    for (const auto& [object, type] : g_spoken) {
        EXPECT_NE(object, app->title_label) << "event " << type << " on every tick";
    }
    // The handler does hear the label when its text really changes.
    app->title_label->setText(QStringLiteral("Bienvenue"));
    EXPECT_TRUE(std::any_of(g_spoken.begin(), g_spoken.end(),
                            [&](const auto& e) { return e.first == app->title_label; }));
}

}  // namespace
}  // namespace tonnelix
