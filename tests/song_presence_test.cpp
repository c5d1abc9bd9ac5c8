#include <gtest/gtest.h>

#include <QAccessible>
#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "library/song_presence.h"
#include "library/title_list_model.h"
#include "support/app_fixture.h"
#include "support/list_rows.h"
#include "support/peer_connection.h"
#include "support/screen_reader.h"
#include "support/typing.h"

namespace tonnelix {
namespace {

using namespace test_support;
namespace fs = std::filesystem;

// What a screen reader is told of a row of the list, through the toolkit's accessibility tree.
QString description_of_row(QListView* list, int row) {
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
    QAccessibleInterface* cell = table ? table->cellAt(row, 0) : nullptr;
    return cell ? cell->text(QAccessible::Description) : QString();
}

class SongPresenceTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        screen_reader_listens(true);
    }
    void TearDown() override {
        screen_reader_listens(false);
        AppTest::TearDown();
    }
    int row_of(const QString& title) { return list_rows(app->library_listbox).indexOf(title); }
    QModelIndex index_of(const QString& title) { return app->library_model->index(row_of(title)); }
    QString description(const QString& title) {
        return description_of_row(app->library_listbox, row_of(title));
    }
    std::string song_file(const std::string& name, bool there) {
        const std::string file = path(name);
        if (there) std::ofstream(file) << "x";
        return file;
    }
    // Stores `count` songs whose files are all missing, "/nulle/part/<i>.mp3" under titles that
    // sort as they are numbered, through a connection of the test's own (quicker than the store
    // for tens of thousands).
    void store_missing_songs(int count) {
        PeerConnection peer(path("tonnelix.db"));
        std::string sql = "BEGIN;";
        for (int i = 0; i < count; ++i) {
            sql += "INSERT INTO songs (title, file_path) VALUES ('" + std::to_string(1000000 + i) +
                   "', '/nulle/part/" + std::to_string(i) + ".mp3');";
        }
        ASSERT_EQ(peer.exec(sql + "COMMIT;"), "");
    }
    QString gone(const std::string& file) {
        return QStringLiteral("Fichier introuvable : %1").arg(QString::fromStdString(file));
    }
};

// A missing song's row is greyed, in italics and described so, within seconds of the start; once
// its file is back, the window's activation clears the mark. The search changes nothing of it.
TEST_F(SongPresenceTest, AMissingSongIsMarkedUntilItsFileIsBackAndTheWindowActivated) {
    const std::string here = song_file("Présente.mp3", true);
    const std::string away = song_file("Absente.mp3", false);
    const std::string back = song_file("Revenue.mp3", false);
    store->add_song("Présente", here);
    store->add_song("Absente", away);
    store->add_song("Revenue", back);
    start();
    show_active();
    ASSERT_TRUE(QTest::qWaitFor([&] { return description("Revenue") == gone(back); }, 5000))
        << description("Revenue").toStdString();
    EXPECT_EQ(description("Absente"), gone(away));
    EXPECT_EQ(description("Présente"), "");
    const QModelIndex absent = index_of("Absente");
    EXPECT_TRUE(absent.data(Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(absent.data(Qt::ForegroundRole).value<QColor>(), QColor(0x76, 0x76, 0x76));
    EXPECT_FALSE(index_of("Présente").data(Qt::FontRole).isValid());
    EXPECT_FALSE(index_of("Présente").data(Qt::ForegroundRole).isValid());

    // The search finds the same rows in the same order, marked as they were.
    const QStringList before = list_rows(app->library_listbox);
    type_text(app->search_entry, "e");
    EXPECT_EQ(list_rows(app->library_listbox), before);
    EXPECT_EQ(description("Absente"), gone(away));

    std::ofstream(back) << "x";  // the disk is plugged back in
    emit root->activated();
    EXPECT_TRUE(QTest::qWaitFor([&] { return description("Revenue").isEmpty(); }, 5000));
    EXPECT_EQ(description("Absente"), gone(away));
}

// Started as the program starts it, the rows are not looked at before the window's first frame
// (the first look opens a reader of the library on the event loop), and are marked once it is
// on the screen.
TEST_F(SongPresenceTest, TheFirstLookWaitsForTheFirstFrame) {
    const std::string away = song_file("Absente.mp3", false);
    store->add_song("Absente", away);
    root = new MainWindow;
    app = std::make_unique<TonnelixApp>(root, *store, *audio, dialogs, /*first_frame_first=*/true);
    show_active();
    QTest::qWait(300);  // long enough for a look and its answer, had one been asked
    EXPECT_EQ(description("Absente"), "") << "looked at before the first frame";
    app->wait_for_first_frame();
    EXPECT_TRUE(QTest::qWaitFor([&] { return description("Absente") == gone(away); }, 5000))
        << description("Absente").toStdString();
}

// Only the rows in view, and those a page away, are ever checked: a library of thousands of
// missing songs is marked where the user looks, as the list scrolls there.
TEST_F(SongPresenceTest, RowsAreCheckedAsTheyComeIntoView) {
    ASSERT_NO_FATAL_FAILURE(store_missing_songs(3000));
    start();
    show_active();
    QListView* list = app->library_listbox;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !description_of_row(list, 0).isEmpty(); }, 5000));
    EXPECT_TRUE(description_of_row(list, 2500).isEmpty()) << "a row far from view was checked";
    list->scrollTo(app->library_model->index(2500), QAbstractItemView::PositionAtTop);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return description_of_row(list, 2500) == gone("/nulle/part/2500.mp3"); }, 5000));
    EXPECT_TRUE(description_of_row(list, 1500).isEmpty()) << "a row never in view was checked";
}

// A library bigger than one batch of the list's layout is marked as well, at the start and when
// it is read again: the view lays such a list out over several turns, and cannot tell meanwhile
// which row is at its top.
TEST_F(SongPresenceTest, ALibraryLaidOutInBatchesIsMarked) {
    ASSERT_NO_FATAL_FAILURE(store_missing_songs(60000));
    start();
    app->songs.wait_until_loaded();  // every row in the list before it is first shown
    QListView* list = app->library_listbox;
    for (int read = 0; read < 3; ++read) {
        if (read == 1) {
            app->songs.forget();  // read again while in view, the rows coming batch by batch
            app->load_library();
        }
        if (read == 2) {
            app->songs.forget();  // read again while in view, every row at once
            app->songs.wait_until_loaded();
        }
        show_active();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return description_of_row(list, 0) == gone("/nulle/part/0.mp3"); }, 5000))
            << "read " << read;
    }
}

// A song found again by a drop shows as present at once.
TEST_F(SongPresenceTest, ASongFoundAgainIsNoLongerMarked) {
    const std::string away = song_file("Partie.mp3", false);
    store->add_song("Partie", away);
    start();
    show_active();
    ASSERT_TRUE(QTest::qWaitFor([&] { return description("Partie") == gone(away); }, 5000));
    fs::create_directories(path("nouveau"));
    std::ofstream(path("nouveau/Partie.mp3")) << "x";
    app->drop_files({QUrl::fromLocalFile(QString::fromStdString(path("nouveau")))});
    EXPECT_EQ(description("Partie"), "");
}

// A look at a disk that does not answer (a hung mount) holds neither the window nor its close:
// the marks come once it answers, and a presence that goes meanwhile leaves its thread behind.
TEST_F(SongPresenceTest, AHungDiskOnlyDelaysTheMarks) {
    store->add_song("Absente", song_file("Absente.mp3", false));
    start();
    show_active();
    // Shared with the presence's thread, which may outlive this test's frame.
    struct Disk {
        std::mutex mutex;
        std::condition_variable answered;
        bool answering = false;
        std::atomic<int> looks{0};
        void answer(bool now) {
            {
                std::lock_guard lock(mutex);
                answering = now;
            }
            answered.notify_all();
        }
    };
    auto disk = std::make_shared<Disk>();
    auto hung = [disk](std::string_view) {
        ++disk->looks;
        std::unique_lock lock(disk->mutex);
        disk->answered.wait(lock, [&] { return disk->answering; });
        return true;
    };
    auto presence = std::make_unique<SongPresence>(app->library_listbox, *app->library_model,
                                                   app->songs, *store, hung);
    ASSERT_TRUE(QTest::qWaitFor([&] { return disk->looks > 0; }, 5000));
    QTest::qWait(200);  // the event loop goes on meanwhile
    EXPECT_EQ(description("Absente"), "");
    disk->answer(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !description("Absente").isEmpty(); }, 5000));

    // Hung again, and gone while it is.
    disk->answer(false);
    disk->looks = 0;
    presence->check_again();
    ASSERT_TRUE(QTest::qWaitFor([&] { return disk->looks > 0; }, 5000));
    presence.reset();  // returns at once: the thread is left to end when the disk answers
    disk->answer(true);
}

}  // namespace
}  // namespace tonnelix
