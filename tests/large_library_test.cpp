// The program on a library larger than its first read: the list, the search and the player work
// while the rest of the rows are still being read, and a query typed meanwhile ends with the whole
// library's answer.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include "app/tonnelix_app.h"
#include "library/title_list_model.h"
#include "library/titles.h"
#include "playback/player.h"
#include "support/app_fixture.h"
#include "support/library_reads.h"
#include "support/list_rows.h"
#include "support/peer_connection.h"

namespace tonnelix {
namespace {

using test_support::AppTest;
using test_support::list_rows;
using test_support::PeerConnection;

class LargeLibraryTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        add_silent_songs({"Aube"}, 2, "Matin");  // first in the file's order
        add_numbered_songs(1, 30000);
    }

    // Adds "Morceau n° <first>" to "Morceau n° <last>" behind the program's back.
    void add_numbered_songs(int first, int last) {
        const std::string sql = "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(first) +
                                " UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(last) +
                                ") INSERT INTO songs (title, file_path) "
                                "SELECT 'Morceau n° ' || i, '/m/' || i || '.mp3' FROM n";
        PeerConnection("tonnelix.db").exec(sql);
    }

    // The titles of the file that `query` finds, by the plain rule, in the file's order.
    QStringList expected(const QString& query) {
        QStringList rows;
        for (const std::string& t : test_support::all_titles(*store)) {
            const QString title = QString::fromStdString(t);
            if (lower_case(title).contains(lower_case(query))) rows << title;
        }
        return rows;
    }
};

TEST_F(LargeLibraryTest, PlaysAndSearchesWhileLoadingAndEndsWithTheWholeAnswer) {
    start();  // no event handled yet: only the first rows are in
    // Every row count the list sees matches what it was told, however the rows read are passed on.
    const QAbstractItemModelTester tester(app->library_model,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(app->songs.loading());
    EXPECT_FALSE(app->library_model->complete());
    EXPECT_LT(app->library_model->rowCount(), 30001);
    EXPECT_GT(app->library_model->rowCount(), 0);

    // A song plays from the rows shown.
    app->library_listbox->setCurrentIndex(app->library_model->index(0));
    app->select_song();
    EXPECT_EQ(app->player->title(), "Aube");
    EXPECT_TRUE(app->player->playing());

    // A query typed now answers among the rows read, and says it is not the whole answer yet.
    const QString query = QStringLiteral("MORCEAU N° 2999");
    app->search_entry->setText(query);
    app->search_songs();
    EXPECT_FALSE(app->library_model->complete());
    EXPECT_LT(list_rows(app->library_listbox).size(), expected(query).size());

    // Once the rest is in, the list holds the whole library's answer, in the file's order.
    for (int turn = 0; turn < 2000 && app->songs.loading(); ++turn) QTest::qWait(5);
    ASSERT_FALSE(app->songs.loading());
    EXPECT_TRUE(app->library_model->complete());
    EXPECT_EQ(list_rows(app->library_listbox), expected(query));
    EXPECT_EQ(expected(query).size(), 11);  // 2999 and 29990 to 29999

    app->search_entry->clear();
    app->search_songs();
    EXPECT_EQ(list_rows(app->library_listbox), expected(QString()));
    EXPECT_TRUE(app->player->playing());  // the load never stopped the track
}

// Read over many turns of the loop, the rows reach the list in several steps, not batch by batch:
// each step must still show the library's first rows in its order, and the last every row.
TEST_F(LargeLibraryTest, TheListFollowsALongReadInOrderAndEndsWhole) {
    add_numbered_songs(30001, 300000);
    start();
    const QAbstractItemModelTester tester(app->library_model,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    TitleListModel* model = app->library_model;
    QStringList wrong;
    QObject::connect(model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) {
                         for (int row : {first, last}) {
                             if (model->title(row) != app->songs.title(std::size_t(row))) {
                                 wrong << QString::number(row);
                             }
                         }
                     });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->songs.loading(); }, 20000));
    ASSERT_FALSE(app->songs.loading());
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(' ').toStdString();
    EXPECT_EQ(list_rows(app->library_listbox),
              test_support::qstrings(test_support::all_titles(*store)));
}

// Started as the program starts it, the rows read beyond the first ones wait for the window's
// first frame: none of them is taken in before it, however long the loop turns, and all of them
// once it is on the screen.
TEST_F(LargeLibraryTest, TheRowsBeyondTheFirstWaitForTheFirstFrame) {
    root = new MainWindow;
    app = std::make_unique<TonnelixApp>(root, *store, *audio, dialogs, /*first_frame_first=*/true);
    const int first = app->library_model->rowCount();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(app->songs.loading());
    QTest::qWait(300);  // the loading thread has had its batches ready for a while
    EXPECT_EQ(app->library_model->rowCount(), first);
    EXPECT_EQ(app->songs.size(), std::size_t(first));
    root->show();
    app->wait_for_first_frame();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->songs.loading(); }, 20000));
    EXPECT_EQ(list_rows(app->library_listbox),
              test_support::qstrings(test_support::all_titles(*store)));
}

// What the user did in the list while it was read stays once the read ends: the current row, the
// selection and where the list was scrolled to.
TEST_F(LargeLibraryTest, TheReadsEndKeepsTheCurrentRowAndTheScroll) {
    add_numbered_songs(30001, 300000);
    start();
    ASSERT_TRUE(app->songs.loading());
    QListView* list = app->library_listbox;
    list->setCurrentIndex(app->library_model->index(40));
    list->scrollTo(list->currentIndex(), QAbstractItemView::PositionAtTop);
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->songs.loading(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->currentIndex().row(), 40);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(40));
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
}

}  // namespace
}  // namespace tonnelix
