#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>

#include "playback/player.h"
#include "support/app_fixture.h"
#include "support/peer_connection.h"

namespace tonnelix {
namespace {

using namespace test_support;
namespace fs = std::filesystem;

// The dialogs run event loops of their own, as the toolkit's do: whatever is queued (a bus call,
// the window manager's close) runs inside the handler that opened them.
class ReentrancyTest : public AppTest {
  public:  // the table of cases below drives the fixture
    void SetUp() override {
        AppTest::SetUp();
        dialogs.nested_loop_ms = 20;
        start();
    }
    // Asks for the close as the media controls' Quit does: from the event loop.
    void quit_soon() {
        QTimer::singleShot(0, root, [this] { app->on_close(); });
    }
    // A tree of `folders` folders of 50 audio files each, long enough to walk for a few ticks.
    QUrl tree(int folders) {
        const fs::path top = path("arbre");
        for (int f = 0; f < folders; ++f) {
            const fs::path folder = top / ("dossier " + std::to_string(f));
            fs::create_directories(folder);
            for (int i = 0; i < 50; ++i) {
                std::ofstream(folder / (std::to_string(f) + "-" + std::to_string(i) + ".mp3"));
            }
        }
        return QUrl::fromLocalFile(QString::fromStdString(top.string()));
    }
    std::string in_workdir(const std::string& name) const { return path(name); }
    // A playlist of two songs on the disk, the file dialog answering it.
    void playlist_file() {
        for (const char* name : {"Un.mp3", "Deux.mp3"}) std::ofstream(path(name)) << "x";
        std::ofstream(path("Liste.m3u")) << "Un.mp3\nDeux.mp3\n";
        dialogs.file_answers.push_back({QString::fromStdString(path("Liste.m3u"))});
    }
    std::int64_t stored_songs() {
        return std::stoll(PeerConnection(path("tonnelix.db")).text("SELECT count(*) FROM songs"));
    }
    // The close has run to its end: the output and the library closed, the window gone.
    void expect_closed_cleanly() {
        for (int i = 0; i < 20 && root; ++i) settle();
        EXPECT_FALSE(root) << "the main window is still there";
        EXPECT_FALSE(audio->is_open());
        EXPECT_FALSE(store->is_open());
    }
};

struct InsideCase {
    const char* name;
    // Starts the handler, with the close asked from inside it; gives the songs it must leave
    // stored, or -1 for "some, committed whole".
    std::function<std::int64_t(ReentrancyTest&)> run;
};

// CTest lists the case by what it checks.
void PrintTo(const InsideCase& c, std::ostream* out) {
    *out << c.name;
}

// A walk's first tick comes 15 ms into it: 5,000 files were sometimes walked sooner than that, and
// the close asked at the tick then never came.
constexpr int kWalkedFolders = 400;

const InsideCase kInside[] = {
    {"QuitDuringADropsWalkKeepsNothingOfIt",
     [](ReentrancyTest& t) -> std::int64_t {
         // The Quit that was queued runs in this tick's turn of the loop.
         t.dialogs.on_walk_tick = [&t](int tick) {
             if (tick == 1) t.app->on_close();
         };
         t.app->drop_files({t.tree(kWalkedFolders)});
         return 0;
     }},
    {"TheWindowManagersCloseDuringADropsWalk",
     [](ReentrancyTest& t) -> std::int64_t {
         t.dialogs.on_walk_tick = [&t](int tick) {
             if (tick == 1) t.root->close();
         };
         t.app->drop_files({t.tree(kWalkedFolders)});
         return 0;
     }},
    {"QuitDuringADropsBatchesKeepsTheBatchesCommitted",
     [](ReentrancyTest& t) -> std::int64_t {
         // The first batch is committed; the Quit runs in the progress box's loop after it.
         t.dialogs.on_progress = [&t](int done) {
             if (done > 0) t.app->on_close();
         };
         t.app->drop_files({t.tree(100)});
         return -1;
     }},
    {"QuitDuringAnImportKeepsTheFilesCommitted",
     [](ReentrancyTest& t) -> std::int64_t {
         QStringList files;
         for (int i = 0; i < 300; ++i) {
             files << QString::fromStdString(t.in_workdir("Chanson " + std::to_string(i) + ".mp3"));
         }
         t.dialogs.file_answers.push_back(files);
         t.dialogs.on_progress = [&t](int done) {
             if (done == 100) t.quit_soon();
         };
         t.app->import_songs();
         return 101;  // the file whose step ran the quit is committed, no other after it
     }},
    {"QuitWhileAnImportsBoxIsUp",
     [](ReentrancyTest& t) -> std::int64_t {
         // Its own file in place: a duplicate, not a song found again.
         const std::string kept = (std::filesystem::current_path() / "Doublon.mp3").string();
         std::ofstream(kept) << "x";
         t.store->add_song("Doublon", kept);
         t.dialogs.file_answers.push_back({"/m/a.mp3", "/n/Doublon.mp3", "/m/b.mp3"});
         t.dialogs.while_message_shown = [&t](const ShownMessage&) { t.quit_soon(); };
         t.app->import_songs();
         return 2;  // the first file and the one already there; the import stops after the box
     }},
    {"QuitWhileAPlaylistIsReadMakesNothingOfIt",
     [](ReentrancyTest& t) -> std::int64_t {
         t.playlist_file();
         t.dialogs.on_walk_tick = [&t](int tick) {
             if (tick == 1) t.app->on_close();
         };
         t.app->import_playlist();
         return 0;
     }},
    {"QuitWhileAPlaylistImportsBoxIsUp",
     [](ReentrancyTest& t) -> std::int64_t {
         t.playlist_file();
         t.dialogs.while_message_shown = [&t](const ShownMessage&) { t.quit_soon(); };
         t.app->import_playlist();
         return 2;  // committed whole before the box
     }},
};

class InsideTest : public ReentrancyTest, public ::testing::WithParamInterface<InsideCase> {};

TEST_P(InsideTest, ACloseAskedInsideAHandlerWaitsForItToEnd) {
    const std::int64_t expected = GetParam().run(*this);
    ASSERT_TRUE(root) << "the window went while its handler still ran";
    expect_closed_cleanly();
    const std::int64_t stored = stored_songs();
    if (expected >= 0) {
        EXPECT_EQ(stored, expected);
    } else {
        EXPECT_GT(stored, 0);
        EXPECT_LT(stored, 5000) << "the drop went on after the close was asked";
    }
    // Every row is whole: a title and a path.
    EXPECT_EQ(PeerConnection(path("tonnelix.db"))
                  .text("SELECT count(*) FROM songs WHERE title IS NULL OR file_path IS NULL"),
              "0");
}

INSTANTIATE_TEST_SUITE_P(Cases, InsideTest, ::testing::ValuesIn(kInside),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tonnelix
