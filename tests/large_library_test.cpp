// The program on a library larger than its first read: the list, the search and the player work
// while the rest of the rows are still being read, and a query typed meanwhile ends with the whole
// library's answer.
#include <gtest/gtest.h>

#include <QLineEdit>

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
        PeerConnection("tonnelix.db")
            .exec(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                "INSERT INTO songs (title, file_path) "
                "SELECT 'Morceau n° ' || i, '/m/' || i || '.mp3' FROM n");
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

}  // namespace
}  // namespace tonnelix
