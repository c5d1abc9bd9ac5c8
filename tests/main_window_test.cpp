/*
 * Runs the program's main window inside the AppTest fixture and checks its layout, looks, title
 * animation, logo, shutdown and error reports. What the window reads while starting, such as the
 * logo picture or songs already in the store, has to be in place before start(); the widgets are
 * examined after it. The title tests fire the timer by hand through step_title(), so they need not
 * wait for real intervals. Parameterised suites repeat one scenario over screens, ways of hiding
 * the window, and whole or broken logo files. The resampling, colour and logo loading functions
 * are also called directly, without a window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>

#include "app/logo.h"
#include "app/logo_label.h"
#include "app/title_colour.h"
#include "library/title_list_model.h"
#include "support/app_fixture.h"
#include "support/library_reads.h"
#include "support/list_rows.h"
#include "support/screen_controls.h"
#include "support/workdir.h"
#include "ui/guard.h"

namespace tonnelix {
namespace {

using test_support::AppTest;
using test_support::control_of;
using test_support::list_rows;

// The widgets of a frame's vertical layout, top to bottom.
std::vector<QWidget*> stacked_widgets(QWidget* frame) {
    std::vector<QWidget*> out;
    QLayout* layout = frame->layout();
    for (int i = 0; i < layout->count(); ++i) {
        // Spacers and nested layouts have no widget and are left out, so positions in the result
        // count widgets only.
        if (QWidget* w = layout->itemAt(i)->widget()) out.push_back(w);
    }
    return out;
}

QStringList object_names(const std::vector<QWidget*>& widgets) {
    QStringList out;
    for (const QWidget* w : widgets) out << w->objectName();
    return out;
}

QString title_colour_of(TonnelixApp& app) {
    // QColor::name() gives "#rrggbb", so colours can be compared and collected as text.
    return app.title_label->palette().color(QPalette::WindowText).name();
}

// Saves a plain picture at a path relative to the current directory, where start() will look for
// it, so call it first. It returns void because ASSERT_TRUE needs that, and a failed assertion
// leaves this helper without ending the calling test.
void write_logo(QSize size, Qt::GlobalColor colour) {
    QDir().mkpath("image");
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save("image/TONNELIX.png"));
}

class MainWindowTest : public AppTest {};

TEST_F(MainWindowTest, LibraryScreenStacksItsWidgetsInOrderWithTheirTextsAndFonts) {
    write_logo({40, 90}, Qt::red);
    start();
    EXPECT_EQ(root->windowTitle(), "Tonnelix");
    // The null entry keeps the heading's place in the order; the widget itself is then taken from
    // position 4 and must be a label.
    std::vector<QWidget*> expected = {
        app->title_label,    app->logo_label,      app->import_button,  app->search_entry,
        nullptr /*heading*/, app->library_listbox, app->playlist_frame, app->go_to_player_button};
    std::vector<QWidget*> actual = stacked_widgets(app->main_frame);
    // Fatal, because the loop and the lookup of the heading index this list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i]) {
            EXPECT_EQ(actual[i], expected[i]) << "position " << i;
        }
    }
    auto* heading = qobject_cast<QLabel*>(actual[4]);
    ASSERT_NE(heading, nullptr);

    struct Case {
        QWidget* widget;
        QString text;
        QString family;
        int points;
        bool bold;
    };
    const Case cases[] = {
        {app->title_label, "Bienvenue sur Tonnelix", "Courier New", 40, true},
        {app->import_button, "Importer des chansons", "Arial", 16, false},
        {heading, "Bibliothèque de chansons", "Arial", 30, false},
        {app->library_listbox, "", "Arial", 14, false},
        {app->create_playlist_button, "Créer une Playlist", "Arial", 12, false},
        {app->load_playlist_button, "Voir mes Playlists", "Arial", 12, false},
        {app->go_to_player_button, "Aller au lecteur", "Arial", 12, false},
    };
    for (const Case& c : cases) {
        // Stays empty for a widget that is neither a label nor a button, which is what the list's
        // row expects.
        QString text;
        if (auto* label = qobject_cast<QLabel*>(c.widget)) text = label->text();
        if (auto* button = qobject_cast<QPushButton*>(c.widget)) text = button->text();
        EXPECT_EQ(text, c.text);
        // This is the family asked for, not the face drawn with. QFontInfo, further down, tells
        // which installed font was actually chosen.
        EXPECT_EQ(c.widget->font().family(), c.family) << c.text.toStdString();
        EXPECT_EQ(c.widget->font().pointSize(), c.points) << c.text.toStdString();
        EXPECT_EQ(c.widget->font().bold(), c.bold) << c.text.toStdString();
    }
    // The installed metric-compatible faces stand in for the names.
    EXPECT_EQ(QFontInfo(app->import_button->font()).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(app->title_label->font()).family(), "Liberation Mono");
    EXPECT_TRUE(app->search_entry->text().isEmpty());
}

TEST_F(MainWindowTest, SizesFollowTheFontMetrics) {
    start();
    QFontMetrics list_metrics(app->library_listbox->font());
    // The two bounds together mean 30 average characters plus a border narrower than one more. The
    // height below follows the same pattern, with 8 lines.
    EXPECT_GE(app->library_listbox->width(), 30 * list_metrics.averageCharWidth());
    EXPECT_LT(app->library_listbox->width(), 31 * list_metrics.averageCharWidth());
    // The height it asks for; a short screen gives it less (WindowFitTest).
    EXPECT_GE(app->library_listbox->sizeHint().height(), 8 * list_metrics.lineSpacing());
    EXPECT_LT(app->library_listbox->sizeHint().height(), 9 * list_metrics.lineSpacing());
    QFontMetrics button_metrics(app->import_button->font());
    // Only a lower bound for the buttons and the search field, so room added around the text does
    // not matter.
    EXPECT_GE(app->import_button->width(), 20 * button_metrics.averageCharWidth());
    EXPECT_GE(app->import_button->height(), 2 * button_metrics.lineSpacing());
    QFontMetrics entry_metrics(app->search_entry->font());
    EXPECT_GE(app->search_entry->width(), 70 * entry_metrics.averageCharWidth());
    EXPECT_EQ(control_of(app->player_screen(), "progress_scale")->size(), QSize(500, 50));
}

struct ScreenCase {
    const char* name;
    QSize available;  // the screen's available area, in the toolkit's pixels
    bool roomy;       // every widget gets the size it asks for
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
    *out << c.name;
}

// AppTest is not parameterised itself, so the interface that supplies the screen is mixed in
// beside it.
class WindowFitTest : public AppTest, public ::testing::WithParamInterface<ScreenCase> {};

// The main window is never taller than the screen's available area: the logo gives up height
// (its proportions kept) and the list rows, every button stays whole in the window, and on a
// screen with room everything has the size it asks for.
TEST_P(WindowFitTest, TheWindowFitsTheScreenWithEveryButtonInSight) {
    const ScreenCase& c = GetParam();
    write_logo({500, 400}, Qt::blue);
    start();
    show_active();
    // Placed low by the system, as Windows places a new window at times.
    root->move(0, c.available.height() / 3);
    // Lets the move take effect before the window is fitted; the same call after fit_within lets
    // the layout settle before anything is measured.
    QApplication::processEvents();
    const QRect area(QPoint(0, 0), c.available);
    root->fit_within(area);
    QApplication::processEvents();
    // Asked for after the window is shown, since the native window handle has to exist. The
    // margins are the title bar and borders, which height(), width() and geometry() leave out.
    const QMargins frame = root->windowHandle()->frameMargins();
    EXPECT_LE(root->height() + frame.top() + frame.bottom(), c.available.height());
    EXPECT_LE(root->width() + frame.left() + frame.right(), c.available.width());
    const QRect outer = root->geometry().marginsAdded(frame);
    EXPECT_TRUE(area.contains(outer))
        << "the window reaches " << outer.bottom() << " of " << area.bottom();
    for (QWidget* button : std::initializer_list<QWidget*>{
             app->import_button, app->search_entry, app->create_playlist_button,
             app->load_playlist_button, app->go_to_player_button}) {
        // The button's rectangle in the window's coordinates. A button can be visible to Qt and
        // still be cut by the window's edge, hence the two separate checks.
        const QRect in_window(button->mapTo(root, QPoint(0, 0)), button->size());
        EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
        EXPECT_TRUE(root->rect().contains(in_window))
            << "cut: " << in_window.y() << " + " << in_window.height() << " in " << root->height();
    }
    const int row = QFontMetrics(app->library_listbox->font()).lineSpacing();
    // However short the screen is, three rows of the list have to remain.
    EXPECT_GE(app->library_listbox->height(), 3 * row);
    auto* logo = static_cast<LogoLabel*>(app->logo_label);
    // The drawn picture, which is measured separately from the label that holds it.
    const QRect picture = logo->picture_rect();
    if (c.roomy) {
        EXPECT_GE(app->library_listbox->height(), 8 * row);
        EXPECT_EQ(picture.size(), QSize(500, 400));
    } else {
        EXPECT_LT(picture.height(), 400);
        // The logo is 500 by 400, so the height must be four fifths of the width: 250 wide goes
        // with 200 high. One pixel is allowed for rounding.
        EXPECT_NEAR(picture.width() * 4.0 / 5.0, picture.height(), 1.0) << "out of proportion";
    }
    // The drawn picture is the logo's, whatever its size.
    const QImage shot = logo->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(picture.center())).name(), "#0000ff");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowFitTest,
    ::testing::Values(
        // 1366 x 768 at 125 %, less the taskbar: the smallest screen every button must fit.
        ScreenCase{"Laptop1366At125Percent", {1093, 574}, false},
        ScreenCase{"FullHdAt125Percent", {1536, 824}, false},
        ScreenCase{"FullHdAt100Percent", {1920, 1040}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A taller window than the widgets ask for lengthens the list, not the space below it.
TEST_F(MainWindowTest, ATallerWindowLengthensTheList) {
    start();
    show_active();
    // An area taller than the window needs, so the list starts from the height it asks for and
    // nothing is squeezed.
    root->fit_within(QRect(0, 0, 1920, 2000));
    const int asked = app->library_listbox->height();
    root->resize(root->width(), root->height() + 300);
    QApplication::processEvents();
    // Exactly 300 more: if another widget or an empty space took a share, the list would fall
    // short.
    EXPECT_EQ(app->library_listbox->height(), asked + 300);
}

TEST_F(MainWindowTest, DarkLookOnTheWindowAndItsFrames) {
    start();
    // The casts give the loop's list a single element type; root is a guarded pointer, hence
    // data().
    for (QWidget* w : {static_cast<QWidget*>(root.data()), static_cast<QWidget*>(app->main_frame),
                       static_cast<QWidget*>(app->player_screen())}) {
        EXPECT_EQ(w->palette().color(QPalette::Window).name(), "#101010");
    }
    root->show();
    QImage shot = root->grab().toImage();
    // Two pixels from the left edge and close to the bottom one, where the window's own background
    // shows.
    EXPECT_EQ(QColor(shot.pixel(2, shot.height() - 2)).name(), "#101010");
    // The picture is in the window's coordinates, so points inside a widget are mapped to the
    // window before their pixels are read.
    QPoint in_list = app->library_listbox->mapTo(root, QPoint(10, 10));
    EXPECT_EQ(QColor(shot.pixel(in_list)).name(), "#ffffff");
    QPoint in_button = app->import_button->mapTo(root, QPoint(4, 4));
    EXPECT_EQ(QColor(shot.pixel(in_button)).name(), "#282828");
}

TEST_F(MainWindowTest, ThePlayerScreenAndTheMenuExistHiddenWithTheirTexts) {
    start();
    root->show();
    EXPECT_TRUE(app->main_frame->isVisible());
    EXPECT_FALSE(app->player_screen()->isVisible());
    // Compares object names, which also fixes the names that control_of() uses to find these
    // widgets.
    EXPECT_EQ(object_names(stacked_widgets(app->player_screen())),
              (QStringList{"song_title", "progress_label", "progress_value_label", "progress_scale",
                           "play_button", "back_button"}));
    EXPECT_EQ(app->player_screen()->shown_title(), "");
    EXPECT_EQ(app->player_screen()->shown_time(), "00:00 / 00:00");
    EXPECT_EQ(app->player_screen()->slider_minimum(), 0);
    EXPECT_EQ(app->player_screen()->slider_maximum(), 100);
    EXPECT_EQ(app->player_screen()->button_text(), "Pause");
    EXPECT_EQ(control_of<QPushButton>(app->player_screen(), "back_button")->text(),
              "Retour à la bibliothèque");

    QStringList entries;
    for (QAction* action : app->right_click_menu->actions()) entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Ajouter à une playlist", "Supprimer de la bibliothèque",
                                    "Lire la musique"}));
    EXPECT_FALSE(app->right_click_menu->isTearOffEnabled());
    EXPECT_EQ(app->right_click_menu->font().pointSize(), 15);
}

TEST_F(MainWindowTest, TheListShowsEveryTitleInTheDatabaseOrder) {
    // Added before start(), so the first fill of the list has to show them. The third has an empty
    // title and must still get its row.
    store->add_song("Zèbre", "/m/Zèbre.mp3");
    store->add_song("abc", "/m/abc.wav");
    store->add_song("", "/m/.flac");
    start();
    QStringList expected;
    // The expected order is read from the store, so this test does not repeat the sorting rule.
    for (const std::string& t : test_support::all_titles(*store))
        expected << QString::fromStdString(t);
    EXPECT_EQ(list_rows(app->library_listbox), expected);
    EXPECT_EQ(expected.size(), 3);

    app->songs.add_song("Nouveau", "/m/Nouveau.mp3");
    // A search text that matches one title: the refill must still show all four rows, since
    // load_library does not filter by the field.
    app->search_entry->setText("abc");
    app->load_library();
    EXPECT_EQ(list_rows(app->library_listbox).size(), 4);
    EXPECT_EQ(app->search_entry->text(), "abc");  // a refill leaves the field alone
}

TEST_F(MainWindowTest, AnEmptyLibraryShowsAnEmptyList) {
    start();
    EXPECT_EQ(app->library_listbox->model()->rowCount(), 0);
}

// The title's chain: one single-shot timer, started again at the end of each run.
QTimer* title_timer(QWidget* root) {
    // Gives null when there is no such timer, so callers assert on the result before using it.
    return root->findChild<QTimer*>(QStringLiteral("title_timer"));
}

// Runs the title's next step now, as its timer would; true when it recoloured the title.
bool step_title(TonnelixApp& app, QTimer* timer) {
    const QString before = title_colour_of(app);
    // Invoked by name because QTimer's timeout is a private signal that outside code cannot emit
    // directly. No time has to pass, and the connected handler runs before the call returns.
    QMetaObject::invokeMethod(timer, "timeout");
    return title_colour_of(app) != before;
}

TEST_F(MainWindowTest, TheTitleIsRecolouredAboutEvery150Milliseconds) {
    start();
    std::set<QString> seen{title_colour_of(*app)};
    QTimer* timer = title_timer(root);
    ASSERT_NE(timer, nullptr);
    // Every 150 ms counted from the end of a run: the next is scheduled as a run ends.
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 150);
    for (int i = 0; i < 6; ++i) {
        // Checked before each step: the timer is single-shot, so it is active here only if the
        // previous run started it again.
        EXPECT_TRUE(timer->isActive()) << "stopped after run " << i;
        EXPECT_TRUE(step_title(*app, timer)) << "run " << i;
        seen.insert(title_colour_of(*app));
    }
    EXPECT_TRUE(timer->isActive());
    // Six restarts must have reused the one timer and not left others behind under the same name.
    EXPECT_EQ(root->findChildren<QTimer*>(QStringLiteral("title_timer")).size(), 1);
    for (const QString& colour : seen) {
        QColor c(colour);
        for (int channel : {c.red(), c.green(), c.blue()}) {
            EXPECT_GE(channel, 128) << colour.toStdString();
            EXPECT_LE(channel, 255) << colour.toStdString();
        }
    }
}

TEST_F(MainWindowTest, TheTitleRestsWhileThePlayerScreenIsShownAndGoesOnWhenTheLibraryIsBack) {
    start();
    QTimer* timer = title_timer(root);
    ASSERT_NE(timer, nullptr);
    app->show_player();
    step_title(*app, timer);  // the run already scheduled may still come once
    EXPECT_FALSE(timer->isActive()) << "no one sees the title";
    // Taken after the late run, so the change seen below can only come from show_library().
    const QString before = title_colour_of(*app);
    app->show_library();
    EXPECT_NE(title_colour_of(*app), before) << "recoloured the moment it shows";
    // One chain again, at its pace: not stopped, not doubled.
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 150);
    EXPECT_TRUE(step_title(*app, timer));
    EXPECT_TRUE(timer->isActive());
    // Quick switches back and forth leave one chain, not one per switch.
    for (int i = 0; i < 5; ++i) {
        app->show_player();
        app->show_library();
    }
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(root->findChildren<QTimer*>(QStringLiteral("title_timer")).size(), 1);
    // And it runs on by itself.
    const QString now = title_colour_of(*app);
    // The one place here where the timer fires by itself. Five seconds is far more than the 150 ms
    // interval, which leaves room for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return title_colour_of(*app) != now; }, 5000));
}

// How the window goes out of a person's sight, and comes back. An unmapped window (exposure
// alone) cannot be made here: the real program under X is unmapped in the keyboard walk.
struct SightCase {
    const char* name;
    std::function<void(QWidget* root)> hide;
    std::function<void(QWidget* root)> bring_back;
};

// CTest lists the case by what it checks.
void PrintTo(const SightCase& c, std::ostream* out) {
    *out << c.name;
}

const SightCase kSights[] = {
    {"Minimised", [](QWidget* root) { root->showMinimized(); },
     [](QWidget* root) { root->showNormal(); }},
    {"Hidden", [](QWidget* root) { root->hide(); }, [](QWidget* root) { root->show(); }},
};

class TitleSightTest : public MainWindowTest, public ::testing::WithParamInterface<SightCase> {};

TEST_P(TitleSightTest, TheTitleRestsOutOfSightAndGoesOnWhenSeenAgain) {
    start();
    root->show();
    // The chain depends on the window being in sight, so the test waits until it is really exposed
    // before expecting an active timer.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root));
    QTimer* timer = title_timer(root);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive()) << "in sight, it changes";
    EXPECT_TRUE(step_title(*app, timer));
    GetParam().hide(root);
    // The run already scheduled may still come once, and then the chain rests.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Fires the pending run at once. With the window out of sight that run must not start
            // the timer again, which ends the wait.
            if (timer->isActive()) step_title(*app, timer);
            return !timer->isActive();
        },
        5000))
        << "no one sees the title";
    // Read only once the chain rests; earlier, a last run could still change the colour and hide a
    // missing recolouring on return.
    const QString before = title_colour_of(*app);
    GetParam().bring_back(root);
    // One chain again, at its pace, the title recoloured the moment it is seen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer->isActive(); }, 5000));
    EXPECT_NE(title_colour_of(*app), before);
    EXPECT_EQ(timer->interval(), 150);
    EXPECT_TRUE(step_title(*app, timer));
    EXPECT_TRUE(timer->isActive());
}

INSTANTIATE_TEST_SUITE_P(Ways, TitleSightTest, ::testing::ValuesIn(kSights),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TitleColourTest, IsLowerCaseHexRedFirst) {
    // Two hex digits per channel: 128 is 80, 200 is c8 and 255 is ff.
    EXPECT_EQ(colour_text(128, 200, 255), "#80c8ff");
    EXPECT_EQ(colour_text(255, 128, 171), "#ff80ab");
    // A fixed seed gives the same colours on each run, so the count below cannot fail by chance.
    std::mt19937 rng(7);
    std::set<int> reds;
    for (int i = 0; i < 5000; ++i) {
        QColor c(random_title_colour(rng));
        reds.insert(c.red());
        ASSERT_GE(std::min({c.red(), c.green(), c.blue()}), 128);
    }
    // 5000 draws over 128 possible reds are about 39 for each, enough for all of them to appear.
    EXPECT_EQ(reds.size(), 128u);  // every value from 128 to 255 comes up
}

struct LogoCase {
    const char* name;
    QSize picture;
};

// CTest lists the case by what it checks.
void PrintTo(const LogoCase& c, std::ostream* out) {
    *out << c.name;
}

class LogoTest : public AppTest, public ::testing::WithParamInterface<LogoCase> {};

TEST_P(LogoTest, AnyPictureIsShownAtExactly500By400) {
    // Written before the capture begins, so the captured text is what start() prints. A logo that
    // loads must print nothing.
    write_logo(GetParam().picture, Qt::blue);
    ::testing::internal::CaptureStdout();
    start();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    ASSERT_NE(app->logo_label, nullptr);
    // Proportions are not kept here: a 30 by 900 picture is stretched to the same 500 by 400 as
    // the others.
    EXPECT_EQ(app->logo_label->pixmap().size(), QSize(500, 400));
    EXPECT_EQ(app->logo_image.size(), QSize(500, 400));
    // A plain picture stays plain through the resampling, edges included.
    EXPECT_EQ(QColor(app->logo_image.pixel(0, 0)).name(), "#0000ff");
    EXPECT_EQ(QColor(app->logo_image.pixel(499, 399)).name(), "#0000ff");
    EXPECT_EQ(QColor(app->logo_image.pixel(250, 200)).name(), "#0000ff");
}

INSTANTIATE_TEST_SUITE_P(Sizes, LogoTest,
                         ::testing::Values(LogoCase{"tiny", {1, 1}}, LogoCase{"tall", {30, 900}},
                                           LogoCase{"wide", {2000, 50}},
                                           LogoCase{"exact", {500, 400}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Needs a working directory but no window, since the loading functions are called directly.
class LogoPrefetchTest : public test_support::WorkdirTest {};

// Decoding ahead changes nothing a load gives: the same picture, the same failure text, and a
// picture decoded ahead for one path is never taken for another.
TEST_F(LogoPrefetchTest, ALoadTakesWhatWasDecodedAheadForItsPathOnly) {
    write_logo({20, 20}, Qt::green);
    // Loaded before anything is decoded ahead, as the reference for the later loads.
    QImage direct = load_logo(QString::fromLatin1(kLogoPath));
    prefetch_logo(QString::fromLatin1(kLogoPath));
    EXPECT_EQ(load_logo(QString::fromLatin1(kLogoPath)), direct);

    std::string direct_failure;
    try {
        load_logo(QStringLiteral("image/absent.png"));
    } catch (const std::runtime_error& e) {
        direct_failure = e.what();
    }
    // Stops here if the load did not throw; the comparison of failure texts would mean nothing
    // otherwise.
    ASSERT_FALSE(direct_failure.empty());
    // Outside the try block on purpose: decoding a missing picture ahead must not throw, and the
    // failure has to wait for the load.
    prefetch_logo(QStringLiteral("image/absent.png"));
    try {
        load_logo(QStringLiteral("image/absent.png"));
        ADD_FAILURE() << "a missing picture decoded ahead must still fail";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), direct_failure);
    }

    // Leaves a failed result for one path and then asks for another, which must neither get that
    // failure nor be affected by it.
    prefetch_logo(QStringLiteral("image/absent.png"));
    EXPECT_EQ(load_logo(QString::fromLatin1(kLogoPath)), direct);  // another path: read now
    EXPECT_THROW(load_logo(QStringLiteral("image/absent.png")), std::runtime_error);
}

// Doubling the width moves the edge from x = 50 to x = 100. The centre of output pixel 99 falls at
// 49.75 in the source, between the centres of a black and a white pixel, so it must be a mix.
// Pixels 10 and 190 lie far from the edge and must stay pure black and white, without ripples.
TEST(LanczosTest, SharpensNothingAwayOnASimpleEdge) {
    QImage half(100, 100, QImage::Format_RGB32);
    half.fill(Qt::black);
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 100; ++x) half.setPixel(x, y, qRgb(255, 255, 255));
    QImage out = resize_lanczos(half, {200, 50});
    EXPECT_EQ(out.size(), QSize(200, 50));
    EXPECT_EQ(qRed(out.pixel(10, 25)), 0);
    EXPECT_EQ(qRed(out.pixel(190, 25)), 255);
    int middle = qRed(out.pixel(99, 25));
    EXPECT_GT(middle, 0);  // resampled, not nearest-neighbour
    EXPECT_LT(middle, 255);
}

struct BrokenLogoCase {
    const char* name;
    const char* bytes;  // nullptr: no file at all
};

// CTest lists the case by what it checks.
void PrintTo(const BrokenLogoCase& c, std::ostream* out) {
    *out << c.name;
}

class BrokenLogoTest : public AppTest, public ::testing::WithParamInterface<BrokenLogoCase> {};

TEST_P(BrokenLogoTest, WritesOneDiagnosticLineAndGoesOnWithoutALogo) {
    if (GetParam().bytes) {
        QDir().mkpath("image");
        QFile file("image/TONNELIX.png");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // This overload stops at the first NUL, so the truncated case writes the eight bytes of
        // the PNG signature and nothing after them. The file is closed at the end of this block,
        // before start() reads it.
        file.write(GetParam().bytes);
    }
    ::testing::internal::CaptureStdout();
    start();
    std::string out = ::testing::internal::GetCapturedStdout();
    const std::string prefix = "Erreur lors du chargement de l'image : ";
    // Searching backwards from position 0 can match only there, so this tests that the output
    // begins with the prefix.
    EXPECT_EQ(out.rfind(prefix, 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(app->logo_label, nullptr);
    // No empty place is kept for the logo: the import button moves up from position 2 to 1.
    EXPECT_EQ(stacked_widgets(app->main_frame)[1], app->import_button);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenLogoTest,
                         ::testing::Values(BrokenLogoCase{"missing", nullptr},
                                           BrokenLogoCase{"text", "not a picture"},
                                           BrokenLogoCase{"truncated", "\x89PNG\r\n\x1a\n\0\0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, ClosingShutsEverythingDownAndTakesTheOtherWindowsAlong) {
    start();
    root->show();
    // The window flag makes it a separate top-level window, yet root stays its parent and so
    // deletes it. The guarded pointer turns null when that happens.
    QPointer<QWidget> other = new QWidget(root, Qt::Window);
    other->show();
    root->close();
    // Checked right after close(), before events are processed: the audio and the store must be
    // shut by the close itself, while the deletion of the windows is checked after settle().
    EXPECT_FALSE(audio->is_open());
    EXPECT_FALSE(store->is_open());
    settle();
    EXPECT_TRUE(root.isNull());
    EXPECT_TRUE(other.isNull());
}

TEST_F(MainWindowTest, AFailureInAHandlerIsReportedAndTheProgramGoesOn) {
    start();
    ::testing::internal::CaptureStderr();
    // handler() wraps the function under a name. If the wrapper let the exception through, the
    // direct call below would fail the test.
    auto failing = handler("select_song", [] { throw std::runtime_error("no such row"); });
    failing();
    std::string err = ::testing::internal::GetCapturedStderr();
    // The report has to carry both the handler's name and the exception's text.
    EXPECT_NE(err.find("select_song"), std::string::npos) << err;
    EXPECT_NE(err.find("no such row"), std::string::npos) << err;
    // Through the event loop too: a timer's handler that fails does not end the program.
    ::testing::internal::CaptureStderr();
    // A different exception type from the one above, so catching runtime_error alone would not be
    // enough. The zero timer fires once the event loop runs, which the short wait below allows.
    QTimer::singleShot(0, root, handler("tick", [] { throw std::logic_error("tick failed"); }));
    QTest::qWait(20);
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("tick failed"), std::string::npos) << err;
    EXPECT_FALSE(root.isNull());
}

}  // namespace
}  // namespace tonnelix
