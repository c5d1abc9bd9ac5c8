// Every write of the user's against what can stand in its way: another program holding the
// library's lock, briefly or for too long, and a full disk. A real file, a real second connection,
// a real small tmpfs.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "library/title_list_model.h"
#include "store/sqlite_owner.h"
#include "support/app_harness.h"
#include "support/library_boxes.h"
#include "support/library_reads.h"
#include "support/list_rows.h"
#include "support/peer_connection.h"
#include "support/silence_wav.h"
#include "support/system.h"
#include "support/windows.h"
#include "support/workdir.h"

namespace tonnelix {
namespace {

using namespace test_support;

// Holds the library's write lock from a connection and a thread of its own, as another program
// would, for `ms` milliseconds from construction.
class LockHolder {
  public:
    // Returns only after the other thread has tried for the lock, so the caller can test locked()
    // at once. BEGIN IMMEDIATE takes SQLite's write lock without waiting for a first write.
    LockHolder(const std::string& file, int ms) {
        thread_ = std::thread([this, file, ms] {
            PeerConnection peer(file);
            // Stored before started_: the constructor waits for started_ alone, so the reverse
            // order could let a caller read locked_ too early. An empty answer from exec counts as
            // success.
            locked_ = peer.exec("BEGIN IMMEDIATE").empty();
            started_ = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            peer.exec("COMMIT");
        });
        while (!started_) std::this_thread::yield();
    }
    // Waits for the COMMIT, so the lock is gone when the holder's scope ends. Destroying a
    // std::thread that is still joinable would end the program.
    ~LockHolder() { thread_.join(); }
    bool locked() const { return locked_; }

  private:
    std::atomic<bool> started_{false};
    std::atomic<bool> locked_{false};
    std::thread thread_;
};

// Everything the three tables hold, as a second connection reads it.
std::string dump(const std::string& file) {
    // Each query is ordered and the tables are kept apart by a `--` line, so equal contents give
    // equal text and two dumps can be compared as strings.
    PeerConnection peer(file, /*read_only=*/true);
    return peer.dump("SELECT id, title, file_path FROM songs ORDER BY id") + "--\n" +
           peer.dump("SELECT id, name FROM playlists ORDER BY id") + "--\n" +
           peer.dump("SELECT playlist_id, song_id FROM playlist_songs ORDER BY 1, 2");
}

// case_name uses these values as indexes into its own list of names, so the two must keep the same
// order.
enum class Cause { brief_lock, long_lock, full_disk };

class LibraryFailureTest : public WorkdirTest, public AppHarness {
  public:  // the table of actions below drives the fixture
    // The program stops and the current directory leaves `lib` before the unmount; -l detaches the
    // disk even if something still holds it. This also runs after a test skipped for want of a
    // tmpfs, where `mounted` is false and there is nothing to unmount.
    void TearDown() override {
        stop();
        std::filesystem::current_path(path(""));
        if (mounted) QProcess::execute("umount", {"-l", QString::fromStdString(path("lib"))});
        WorkdirTest::TearDown();
    }

    // The library in its own folder (a 1 MiB tmpfs when `small_disk`), with songs Alpha and Bravo,
    // playlists P (holding Alpha) and Q.
    bool set_up(bool small_disk) {
        std::filesystem::create_directory(path("lib"));
        if (small_disk) {
            mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs",
                                                  QString::fromStdString(path("lib"))}) == 0;
            if (!mounted) return false;
        }
        // The folder changes before open(), so that the library comes to be in `lib`, where
        // library() looks for it.
        std::filesystem::current_path(path("lib"));
        open();
        for (const char* title : {"Alpha", "Bravo"}) {
            store->add_song(title, std::string("/musique/") + title + ".mp3");
        }
        store->add_playlist("P");
        store->add_playlist("Q");
        store->add_song_to_playlist(*store->playlist_id_of_name("P"),
                                    *store->song_id_of_title("Alpha"));
        start();
        root->show();
        return true;
    }
    std::string library() { return path("lib/tonnelix.db"); }
    // A file beside the library's folder, off its small disk.
    std::string outside(const std::string& name) { return path(name); }

    // Fills the small disk to its last byte; frees it again when the filler is removed.
    void fill_disk() {
        // Runs until a write fails, so it belongs on the small disk alone: `lib` must be mounted
        // before the call.
        std::ofstream filler(path("lib/filler"), std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) {
        }
        // A failed stream refuses further writes until it is cleared. The space left can be less
        // than one block, so single bytes follow, each flushed so that a failure shows at once and
        // ends the loop; 4096 tries cover one block.
        filler.clear();
        for (int i = 0; i < 4096 && filler.put('x'); ++i) filler.flush();
    }

    void library_menu(const QString& title, const QString& entry) {
        QListView* list = app->library_listbox;
        right_press(list, row_y(list, list_rows(list).indexOf(title)));
        ASSERT_TRUE(choose(shown_menu(root), entry));
    }
    void window_menu(QWidget* window, const QString& row, const QString& entry) {
        QListWidget* list = list_in(window);
        right_press(list, row_y(list, list_rows(list).indexOf(row)));
        ASSERT_TRUE(choose(shown_menu(root), entry));
    }
    // A fresh connection for each question, so the answer is what has been committed to the file,
    // not what the program believes.
    long long count(const std::string& sql) { return PeerConnection(library()).count(sql); }
    // Matches on the beginning of the text, since the reason follows it and can differ. It looks
    // at the messages gathered since the list was last cleared.
    bool failure_shown() {
        for (const ShownMessage& m : dialogs.messages) {
            if (m.kind == MessageKind::error && m.text.startsWith(kNotSaved)) return true;
        }
        return false;
    }

    bool mounted = false;
    QWidget* window = nullptr;  // the window an action needs open before its cause
};

// `prepare` runs once, before the dump and the cause. `act` runs under the cause and, unless that
// was a brief lock, a second time after it, so it queues its own dialog answers on each call and
// must be repeatable after a failure.
struct Action {
    const char* name;
    std::function<void(LibraryFailureTest&)> prepare;
    std::function<void(LibraryFailureTest&)> act;
    std::function<bool(LibraryFailureTest&)> done;  // its change is in the file
};

// The counts in `done` start from set_up's library: songs Alpha and Bravo, playlists P and Q, and
// one playlist_songs row, Alpha in P.
const Action kActions[] = {
    {"Import", [](LibraryFailureTest&) {},
     [](LibraryFailureTest& t) {
         t.dialogs.file_answers.push_back({"/musique/Charlie.mp3"});
         t.app->import_button->click();
     },
     [](LibraryFailureTest& t) {
         return t.count("SELECT count(*) FROM songs WHERE title = 'Charlie'") == 1;
     }},
    {"RemoveFromLibrary", [](LibraryFailureTest&) {},
     [](LibraryFailureTest& t) { t.library_menu("Bravo", "Supprimer de la bibliothèque"); },
     [](LibraryFailureTest& t) {
         return t.count("SELECT count(*) FROM songs WHERE title = 'Bravo'") == 0;
     }},
    {"CreatePlaylist", [](LibraryFailureTest&) {},
     [](LibraryFailureTest& t) {
         t.dialogs.text_answers.push_back(QStringLiteral("Nouvelle"));
         t.app->create_playlist_button->click();
     },
     [](LibraryFailureTest& t) {
         return t.count("SELECT count(*) FROM playlists WHERE name = 'Nouvelle'") == 1;
     }},
    {"RenamePlaylist",
     [](LibraryFailureTest& t) {
         // The window is opened here, ahead of the cause, so that the renaming itself is what
         // meets the lock or the full disk.
         t.app->view_playlists();
         t.window = windows_titled(t.root, "Mes Playlists").back();
     },
     [](LibraryFailureTest& t) {
         t.dialogs.text_answers.push_back(QStringLiteral("Renommée"));
         t.window_menu(t.window, "Q", "Renommer la playlist");
     },
     [](LibraryFailureTest& t) {
         return t.count("SELECT count(*) FROM playlists WHERE name = 'Renommée'") == 1;
     }},
    {"DeletePlaylist",
     [](LibraryFailureTest& t) {
         t.app->view_playlists();
         t.window = windows_titled(t.root, "Mes Playlists").back();
     },
     [](LibraryFailureTest& t) { t.window_menu(t.window, "P", "Supprimer la playlist"); },
     [](LibraryFailureTest& t) {
         // Deleting P has to take its track entry along: that was the only row of playlist_songs,
         // so 1 becomes 0.
         return t.count("SELECT count(*) FROM playlists WHERE name = 'P'") == 0 &&
                t.count("SELECT count(*) FROM playlist_songs") == 0;
     }},
    {"AddToPlaylist",
     [](LibraryFailureTest& t) {
         // The chooser is opened once, and `act` clicks in that same window both times, so a
         // failed write must not close it.
         t.library_menu("Bravo", "Ajouter à une playlist");
         t.window = windows_titled(t.root, "Choisir une Playlist").back();
         list_in(t.window)->setCurrentRow(0);
     },
     [](LibraryFailureTest& t) { t.window->findChild<QPushButton*>()->click(); },
     [](LibraryFailureTest& t) { return t.count("SELECT count(*) FROM playlist_songs") == 2; }},
    {"ImportPlaylist",
     [](LibraryFailureTest& t) {
         // Both files lie outside `lib`, so they take no space on the small disk. The playlist
         // names the song relative to its own folder.
         write_silence_wav(t.outside("Charlie.wav"), 1);
         std::ofstream(os::path_of(t.outside("Voyage.m3u8")), std::ios::binary)
             << "#EXTM3U\nCharlie.wav\n";
         t.app->view_playlists();
         t.window = windows_titled(t.root, "Mes Playlists").back();
     },
     [](LibraryFailureTest& t) {
         t.dialogs.file_answers.push_back({QString::fromStdString(t.outside("Voyage.m3u8"))});
         for (QPushButton* b : t.window->findChildren<QPushButton*>()) {
             if (b->text() == "Importer une playlist") b->click();
         }
     },
     [](LibraryFailureTest& t) {
         // One import makes three changes: the playlist, the song and the entry joining them,
         // which takes playlist_songs from 1 to 2. All three have to be there.
         return t.count("SELECT count(*) FROM playlists WHERE name = 'Voyage'") == 1 &&
                t.count("SELECT count(*) FROM songs WHERE title = 'Charlie'") == 1 &&
                t.count("SELECT count(*) FROM playlist_songs") == 2;
     }},
    {"RemoveFromPlaylist",
     [](LibraryFailureTest& t) {
         t.app->open_playlist(*t.store->playlist_id_of_name("P"));
         t.window = windows_titled(t.root, "Playlist").back();
     },
     [](LibraryFailureTest& t) { t.window_menu(t.window, "Alpha", "Supprimer de la playlist"); },
     [](LibraryFailureTest& t) { return t.count("SELECT count(*) FROM playlist_songs") == 0; }},
};

void PrintTo(const Action& a, std::ostream* out) {
    *out << a.name;
}

void PrintTo(Cause c, std::ostream* out) {
    *out << int(c);
}

class WriteFailureTest : public LibraryFailureTest,
                         public ::testing::WithParamInterface<std::tuple<Action, Cause>> {};

TEST_P(WriteFailureTest, TheActionWaitsOrFailsWholeWithABoxAndWorksOnceTheCauseIsGone) {
    const auto& [action, cause] = GetParam();
    if (!set_up(cause == Cause::full_disk)) GTEST_SKIP() << "no tmpfs can be mounted here";
    action.prepare(*this);
    // Taken after `prepare`, so the later comparison is about the action alone.
    const std::string before = dump(library());
    dialogs.messages.clear();

    if (cause == Cause::brief_lock) {
        // The action runs on this thread while the other one holds the lock, so it can succeed
        // only by waiting. This counts on the store's waiting limit being above 500 ms.
        LockHolder other(library(), 500);
        ASSERT_TRUE(other.locked());
        action.act(*this);
        EXPECT_TRUE(action.done(*this)) << "the action did not wait for the lock";
        EXPECT_FALSE(failure_shown());
    } else {
        {
            // Optional, so that one scope serves both causes. Its end joins the lock's thread, and
            // the file is dumped again only after that.
            std::optional<LockHolder> other;
            if (cause == Cause::long_lock) {
                // Held 1.5 s beyond the busy timeout, so one full wait runs out while the lock is
                // still there.
                other.emplace(library(), kBusyTimeoutMs + 1500);
                ASSERT_TRUE(other->locked());
            } else {
                fill_disk();
            }
            ::testing::internal::CaptureStderr();
            action.act(*this);
            std::string err = ::testing::internal::GetCapturedStderr();
            EXPECT_TRUE(failure_shown()) << "no box; standard error: " << err;
            EXPECT_NE(err.find("Exception in Tonnelix callback"), std::string::npos) << err;
        }
        // In the full disk case the filler is still in place here and goes only further down, so
        // these reads and the playlists window have to work without free space.
        EXPECT_EQ(dump(library()), before) << "half done";
        EXPECT_EQ(PeerConnection(library()).text("PRAGMA integrity_check"), "ok");
        // What is shown is what the file holds.
        EXPECT_EQ(list_rows(app->library_listbox), qstrings(test_support::all_titles(*store)));
        app->view_playlists();
        EXPECT_EQ(list_rows(list_in(windows_titled(root, "Mes Playlists").back())),
                  qstrings(store->all_playlist_names()));

        // The lock released or the space freed, the same action goes through.
        std::filesystem::remove(path("lib/filler"));
        // The box from the failed attempt would otherwise still count in failure_shown(). In the
        // lock case there was no filler, and remove() simply returned false.
        dialogs.messages.clear();
        action.act(*this);
        EXPECT_TRUE(action.done(*this)) << "the action still fails";
        EXPECT_FALSE(failure_shown());
    }
    EXPECT_EQ(list_rows(app->library_listbox), qstrings(test_support::all_titles(*store)));
}

// Joins both parameters, as in Import_BriefLock or DeletePlaylist_FullDisk.
std::string case_name(const ::testing::TestParamInfo<std::tuple<Action, Cause>>& info) {
    static const char* const causes[] = {"BriefLock", "LongLock", "FullDisk"};
    return std::string(std::get<0>(info.param).name) + "_" + causes[int(std::get<1>(info.param))];
}

// Eight actions by three causes make 24 tests.
INSTANTIATE_TEST_SUITE_P(Writes, WriteFailureTest,
                         ::testing::Combine(::testing::ValuesIn(kActions),
                                            ::testing::Values(Cause::brief_lock, Cause::long_lock,
                                                              Cause::full_disk)),
                         case_name);

// The program's helper process (the real application and store, scripted dialogs) in `dir`,
// as user nobody when the test runs as root, so file permissions apply.
QProcess* writer(const QString& dir, const QStringList& args) {
    // Has no parent, so the caller owns the process and wraps it in a unique_ptr. It comes back
    // started but not waited for, which is what lets two writers run side by side.
    auto* child = new QProcess;
    QString command = TONNELIX_IMPORT_CHILD;
    QStringList full = QStringList{dir} + args;
    if (runs_as_root()) {
        // What precedes `--` is for setpriv, what follows is the program and its arguments.
        // Clearing the groups matters too: root's supplementary groups could otherwise still grant
        // access.
        full = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                           QString::fromStdString(runnable_by_nobody(TONNELIX_IMPORT_CHILD))} +
               full;
        command = "setpriv";
    }
    // As text: a Windows program ends its lines with CR LF.
    child->start(command, full, QIODevice::ReadWrite | QIODevice::Text);
    return child;
}

class TwoWritersTest : public WorkdirTest {
  protected:
    void SetUp() override {
        WorkdirTest::SetUp();
        std::filesystem::permissions(path(""),
                                     std::filesystem::perms::all);  // the writers run as nobody
    }
    // A trial run with a count of 0. It fails when the process cannot start, takes over 10 s or
    // ends with a code other than 0, and the tests then skip.
    bool nobody_can_run() {
        std::unique_ptr<QProcess> probe(writer(QString::fromStdString(path("")), {"0"}));
        return probe->waitForFinished(10000) && probe->exitCode() == 0;
    }
};

TEST_F(TwoWritersTest, TwoProgramsOnOneLibraryLoseNothing) {
    if (!nobody_can_run()) GTEST_SKIP() << "the build folder is not reachable for user nobody";
    const QString dir = QString::fromStdString(path(""));
    // Both are started before either is waited for, so that their writes can overlap on the one
    // file.
    std::unique_ptr<QProcess> one(writer(dir, {"300", "Un"}));
    std::unique_ptr<QProcess> two(writer(dir, {"300", "Deux"}));
    for (QProcess* p : {one.get(), two.get()}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0);
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_TRUE(out.endsWith("done\n")) << out.toStdString();
        EXPECT_FALSE(out.contains("box ")) << out.toStdString();  // not one action refused
    }
    PeerConnection peer(path("tonnelix.db"));
    EXPECT_EQ(peer.count("SELECT count(*) FROM songs WHERE title LIKE 'Un %'"), 300);
    EXPECT_EQ(peer.count("SELECT count(*) FROM songs WHERE title LIKE 'Deux %'"), 300);
    // A writer makes one playlist for every ten songs: 300 / 10 = 30 each, 60 for the two.
    EXPECT_EQ(peer.count("SELECT count(*) FROM playlists"), 60);
    EXPECT_EQ(peer.text("PRAGMA integrity_check"), "ok");
}

TEST_F(TwoWritersTest, AFileMadeReadOnlyAfterStartRefusesEveryChangeWithABox) {
    if (!nobody_can_run()) GTEST_SKIP() << "the build folder is not reachable for user nobody";
    std::unique_ptr<QProcess> child(
        writer(QString::fromStdString(path("")), {"10", "Un", "read-only"}));
    ASSERT_TRUE(child->waitForFinished(30000));
    const QString out = QString::fromUtf8(child->readAllStandardOutput());
    EXPECT_EQ(out.count("box Erreur: " + kNotSaved + "le fichier est en lecture seule"), 11)
        << out.toStdString();  // ten imports and one playlist
    PeerConnection peer(path("tonnelix.db"), /*read_only=*/true);
    // The boxes alone would not prove the refusal: the file must also have stayed empty.
    EXPECT_EQ(peer.count("SELECT count(*) FROM songs"), 0);
    EXPECT_EQ(peer.count("SELECT count(*) FROM playlists"), 0);
}

}  // namespace
}  // namespace tonnelix
