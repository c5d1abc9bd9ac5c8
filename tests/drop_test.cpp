#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QFrame>
#include <QListView>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "os/path_forms.h"
#include "os/paths.h"
#include "support/app_fixture.h"
#include "support/list_rows.h"
#include "support/peer_connection.h"
#include "support/system.h"

namespace tonnelix {
namespace {

using namespace test_support;
namespace fs = std::filesystem;

// A file of the tree, its name below `folder` as the program's text (UTF-8 on Windows, where a
// narrow name would be read in another code page); its bytes do not matter, an import never
// opens it.
void touch(const fs::path& folder, const std::string& relative) {
    const fs::path file = folder / os::path_of(relative);
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

struct TreeCase {
    const char* name;
    std::function<void(const fs::path& drop)> build;
    std::vector<std::string> library;  // titles there before the drop
    std::vector<std::string> stored;   // the new titles, in the order they were stored
    std::optional<ShownMessage> box;   // the drop's summary, when there is one
    // Titles there before the drop whose files have gone since (their folder moved, say); the
    // files of `library` are still in place.
    std::vector<std::string> gone = {};
};

ShownMessage summary(MessageKind kind, int added, int refused, int ignored, int found_again = 0) {
    const QString found =
        found_again > 0 ? QStringLiteral("Chansons retrouvées : %1\n").arg(found_again) : QString();
    return {kind, kind == MessageKind::error ? "Erreur" : "Succès",
            QStringLiteral("Chansons ajoutées : %1\n%2Déjà dans la bibliothèque : %3\n"
                           "Fichiers ignorés : %4")
                .arg(added)
                .arg(found)
                .arg(refused)
                .arg(ignored)};
}

const TreeCase kTrees[] = {
    {"NestedFoldersDepthFirstByName",
     [](const fs::path& d) {
         touch(d, "Artiste B/Album 2/b.mp3");
         touch(d, "Artiste A/Album 1/02 x.flac");
         touch(d, "Artiste A/Album 1/01 y.WAV");
         touch(d, "top.Mp3");
     },
     {},
     {"01 y", "02 x", "b", "top"},
     std::nullopt},
    {"OtherFilesAndAnEmptyFolder",
     [](const fs::path& d) {
         touch(d, "a.mp3");
         touch(d, "notes.txt");
         touch(d, "cover.jpg");
         touch(d, "sans extension");
         fs::create_directories(d / "vide");
     },
     {},
     {"a"},
     summary(MessageKind::information, 1, 0, 3)},
    {"ALinkLoopEndsAndLinksToFilesAreFollowed",
     [](const fs::path& d) {
         touch(d, "a.mp3");
         touch(d, "sous/b.mp3");
         link_to_folder("..", d / "sous/retour");
         link_to_file("../a.mp3", d / "sous/lien.mp3");
     },
     {},
     {"a", "b", "lien"},
     summary(MessageKind::information, 3, 0, 1)},
    // Seventeen levels of two links each to the next: 131,071 routes, but seventeen folders.
    {"ALinkMazeIsWalkedOncePerFolder",
     [](const fs::path& d) {
         auto named = [](const char* prefix, int level) {
             return QStringLiteral("%1%2").arg(prefix).arg(level).toStdString();
         };
         for (int level = 0; level < 17; ++level) {
             const fs::path here = d / named("n", level);
             touch(here, named("f", level) + ".mp3");
             if (level == 16) break;
             link_to_folder(named("../n", level + 1), here / "a");
             link_to_folder(named("../n", level + 1), here / "b");
         }
     },
     {},
     // Depth first: n0's "a" leads down to n16, whose file comes first; then each level's "b"
     // and, at the top, n1 to n16 lead to folders walked already.
     {"f16", "f15", "f14", "f13", "f12", "f11", "f10", "f9", "f8", "f7", "f6", "f5", "f4", "f3",
      "f2", "f1", "f0"},
     summary(MessageKind::information, 17, 0, 16 + 16)},
    {"TheSystemsOwnFoldersAreNeverEntered",
     [](const fs::path& d) {
         touch(d, "a.mp3");
         for (const char* system : {"/proc", "/sys", "/dev", "/run"}) {
             link_to_folder(system, d / (std::string("lien-") + (system + 1)));
         }
     },
     {},
     {"a"},
     summary(MessageKind::information, 1, 0, 4)},
    // Nor any folder inside them.
    {"NoFolderInsideTheSystemsOwnIsEntered",
     [](const fs::path& d) {
         touch(d, "a.mp3");
         for (const char* system : {"/proc/self", "/sys/kernel", "/dev/shm", "/run/lock"}) {
             link_to_folder(system,
                            d / (std::string("lien-") + (std::strchr(system + 1, '/') + 1)));
         }
     },
     {},
     {"a"},
     summary(MessageKind::information, 1, 0, 4)},
    {"DuplicatesInTheDropAndAgainstTheLibrary",
     [](const fs::path& d) {
         touch(d, "Déjà.mp3");
         touch(d, "x/double.mp3");
         touch(d, "y/double.flac");
     },
     {"Déjà"},
     {"double"},
     summary(MessageKind::information, 1, 2, 0)},
    {"NothingNewIsAnError",
     [](const fs::path& d) { touch(d, "a.mp3"); },
     {"a"},
     {},
     summary(MessageKind::error, 0, 1, 0)},
    // The folder moved to another disk and dropped again: its songs are found again by title.
    {"SongsWhoseFilesAreGoneAreFoundAgain",
     [](const fs::path& d) {
         touch(d, "Un.mp3");
         touch(d, "CD 2/Deux.flac");
         touch(d, "Trois.wav");
     },
     {},
     {"Trois"},
     summary(MessageKind::information, 1, 0, 0, 2),
     {"Un", "Deux"}},
    {"FoundAgainAloneIsASuccess",
     [](const fs::path& d) { touch(d, "Un.mp3"); },
     {},
     {},
     summary(MessageKind::information, 0, 0, 0, 1),
     {"Un"}},
    // Only a song whose own file is gone takes the new file; the first of two that share its
    // title, as a title is added only once.
    {"AFileStillInPlaceStaysADuplicate",
     [](const fs::path& d) {
         touch(d, "Gardé.mp3");
         touch(d, "a/Parti.mp3");
         touch(d, "b/Parti.flac");
         touch(d, "Nouveau.mp3");
     },
     {"Gardé"},
     {"Nouveau"},
     summary(MessageKind::information, 1, 2, 0, 1),
     {"Parti"}},
    {"StrangeNames",
     [](const fs::path& d) {
         touch(d, "l'été \"x\".mp3");
         touch(d, "x'); DROP TABLE songs;--.mp3");
         touch(d, "deux\nlignes.wav");
         touch(d, "Élan.flac");
         touch(d, std::string("\xff\xfe invalide.mp3"));  // not UTF-8: could never be reopened
     },
     {},
     {"deux\nlignes", "l'été \"x\"", "x'); DROP TABLE songs;--", "Élan"},
     summary(MessageKind::information, 4, 0, 1)},
    // What of them every system can name.
    {"StrangeNamesEverySystemAllows",
     [](const fs::path& d) {
         touch(d, "l'été (x).mp3");
         touch(d, "x'); DROP TABLE songs;--.mp3");
         touch(d, "Élan.flac");
     },
     {},
     {"l'été (x)", "x'); DROP TABLE songs;--", "Élan"},
     std::nullopt},
};

void PrintTo(const TreeCase& c, std::ostream* out) {
    *out << c.name;
}

class DropTest : public AppTest {
  protected:
    void TearDown() override {
        // First, and never through a link: names the toolkit cannot spell, so its cleanup cannot
        // either, and links that lead out of the tree (to the root, even).
        remove_tree(drop_dir());
        AppTest::TearDown();
    }
    fs::path drop_dir() { return fs::path(path("drop")); }
    std::vector<std::string> titles_by_id() {
        return PeerConnection("tonnelix.db").column("SELECT title FROM songs ORDER BY id");
    }
};

class DropTreeTest : public DropTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(DropTreeTest, StoresTheAudioFilesInWalkOrderAndSumsUp) {
    const TreeCase& tree = GetParam();
    tree.build(drop_dir());
    const std::string kept = path("avant") + "/", gone = path("parti") + "/";
    for (const std::string& title : tree.library) {
        touch(fs::path(os::path_of(kept)), title + ".mp3");
        store->add_song(title, kept + title + ".mp3");
    }
    for (const std::string& title : tree.gone) store->add_song(title, gone + title + ".mp3");
    start();
    app->drop_files({QUrl::fromLocalFile(QString::fromStdString(drop_dir().string()))});

    // Songs found again keep their identifiers, so every playlist keeps them.
    std::vector<std::string> expected = tree.library;
    expected.insert(expected.end(), tree.gone.begin(), tree.gone.end());
    expected.insert(expected.end(), tree.stored.begin(), tree.stored.end());
    EXPECT_EQ(titles_by_id(), expected);
    if (tree.box) {
        EXPECT_EQ(dialogs.messages, std::vector<ShownMessage>{*tree.box});
    } else {
        EXPECT_TRUE(dialogs.messages.empty());
    }
    // The list shows what a fresh read of the file gives.
    EXPECT_EQ(list_rows(app->library_listbox),
              qstrings(PeerConnection("tonnelix.db").column("SELECT title FROM songs")));
    // Every stored path names the file that was dropped, byte for byte. The folder is compared
    // whatever its separators: on Windows the drop's address gives it with slashes.
    const auto slashed = [](std::string text) {
        std::replace(text.begin(), text.end(), '\\', '/');
        return text;
    };
    for (const std::string& file :
         PeerConnection("tonnelix.db").column("SELECT file_path FROM songs WHERE id > 0")) {
        EXPECT_EQ(file.rfind(gone, 0), std::string::npos) << "not found again: " << file;
        if (file.rfind(kept, 0) == 0) continue;
        EXPECT_EQ(slashed(file).rfind(slashed(drop_dir().string()), 0), 0u) << file;
        EXPECT_TRUE(fs::exists(os::path_of(file))) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, DropTreeTest, ::testing::ValuesIn(kTrees),
                         [](const auto& info) { return std::string(info.param.name); });

// The user's own story: a folder moved to another disk and dropped again. Its songs keep their
// identifiers, point at the new files, stay in their playlists and play; a renamed file is a new
// song, and the old one keeps its path.
TEST_F(DropTest, AMovedFolderDroppedAgainKeepsItsSongsInTheirPlaylistsAndTheyPlay) {
    const fs::path before = fs::path(path("ancien disque"));
    fs::create_directories(before);
    for (const char* title : {"Un", "Deux", "Trois"}) {
        const std::string file = os::text_of(before / (std::string(title) + ".wav"));
        write_silence_wav(file, 1);
        store->add_song(title, file);
    }
    store->add_playlist("Voyage");
    const RowId voyage = *store->playlist_id_of_name("Voyage");
    const std::vector<std::string> ids_before =
        PeerConnection("tonnelix.db").column("SELECT id FROM songs ORDER BY id");
    for (const char* title : {"Un", "Deux"}) {
        store->add_song_to_playlist(voyage, *store->song_id_of_title(title));
    }
    fs::rename(before, drop_dir());
    fs::rename(drop_dir() / "Trois.wav", drop_dir() / "Trois bis.wav");
    start();
    app->drop_files({QUrl::fromLocalFile(QString::fromStdString(drop_dir().string()))});

    EXPECT_EQ(dialogs.messages,
              std::vector<ShownMessage>{summary(MessageKind::information, 1, 0, 0, 2)});
    EXPECT_EQ(titles_by_id(), (std::vector<std::string>{"Un", "Deux", "Trois", "Trois bis"}));
    const std::vector<std::string> ids_after =
        PeerConnection("tonnelix.db")
            .column("SELECT id FROM songs WHERE title <> 'Trois bis' ORDER BY id");
    EXPECT_EQ(ids_after, ids_before);
    const std::vector<SongRow> tracks = store->playlist_tracks(voyage);
    ASSERT_EQ(tracks.size(), 2u);
    for (const SongRow& track : tracks) {
        EXPECT_TRUE(fs::equivalent(os::path_of(track.file_path),
                                   drop_dir() / os::path_of(track.title + ".wav")))
            << track.title << ": " << track.file_path;
    }
    EXPECT_EQ(*store->path_of_title("Trois"), os::text_of(before / "Trois.wav"));
    app->play_song_by_title("Deux");
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->player->playing(); }, 2000));
    EXPECT_EQ(dialogs.messages.size(), 1u) << "the play was refused";
}

TEST_F(DropTest, AnUnreadableFolderIsIgnored) {
    if (runs_as_root()) {  // root reads every folder: the case runs again as a user it binds
        const UnprivilegedRun run = run_test_as_nobody("DropTest.AnUnreadableFolderIsIgnored");
        EXPECT_TRUE(run.passed) << run.output;
        return;
    }
    touch(drop_dir(), "a.mp3");
    touch(drop_dir(), "fermé/b.mp3");
    fs::permissions(drop_dir() / os::path_of("fermé"), fs::perms::none);
    start();
    app->drop_files({QUrl::fromLocalFile(QString::fromStdString(drop_dir().string()))});
    fs::permissions(drop_dir() / os::path_of("fermé"), fs::perms::owner_all);
    EXPECT_EQ(titles_by_id(), std::vector<std::string>{"a"});
    EXPECT_EQ(dialogs.messages,
              std::vector<ShownMessage>{summary(MessageKind::information, 1, 0, 1)});
}

TEST_F(DropTest, ANonLocalUriImportsNothing) {
    touch(drop_dir(), "a.mp3");
    start();
    app->drop_files({QUrl::fromLocalFile(QString::fromStdString((drop_dir() / "a.mp3").string())),
                     QUrl("sftp://serveur/musique/b.mp3")});
    EXPECT_TRUE(titles_by_id().empty());
    EXPECT_EQ(dialogs.messages, std::vector<ShownMessage>{
                                    error_box("Seuls les fichiers locaux peuvent être importés.")});
}

// A folder dropped from a network share, as Explorer drops it (file://nas/musique/…): Windows
// opens it by its network path, which the songs keep. On Linux a file URL of another machine names
// no path here, and is refused as any remote URL is.
TEST_F(DropTest, AFolderOfANetworkShare) {
    touch(drop_dir(), "Album/a.mp3");
    const std::string host = "nas" + std::to_string(QCoreApplication::applicationPid());
    const bool served = serve_as_share(host, "musique", drop_dir());
    start();
    app->drop_files({QUrl(QString::fromStdString("file://" + host + "/musique/Album"))});
    if (!os::backslash_is_separator()) {
        EXPECT_TRUE(titles_by_id().empty());
        EXPECT_EQ(dialogs.messages, std::vector<ShownMessage>{error_box(
                                        "Seuls les fichiers locaux peuvent être importés.")});
        return;
    }
    if (!served) GTEST_SKIP() << "no network share can be served here";
    EXPECT_EQ(titles_by_id(), std::vector<std::string>{"a"});
    EXPECT_TRUE(dialogs.messages.empty());
    const std::vector<std::string> stored =
        PeerConnection("tonnelix.db").column("SELECT file_path FROM songs");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(os::slashed(stored[0]), "//" + host + "/musique/Album/a.mp3");
}

TEST_F(DropTest, CancellingStopsAfterTheCurrentBatchAndKeepsIt) {
    for (int i = 0; i < 3000; ++i) touch(drop_dir(), std::to_string(10000 + i) + ".mp3");
    start();
    dialogs.cancel_progress_at = 1;  // at the first report: after the first batch
    app->drop_files({QUrl::fromLocalFile(QString::fromStdString(drop_dir().string()))});
    const std::vector<std::string> stored = titles_by_id();
    ASSERT_FALSE(stored.empty());
    ASSERT_LT(stored.size(), 3000u);
    EXPECT_EQ(dialogs.progress_reports, std::vector<int>{int(stored.size())});
    for (std::size_t i = 0; i < stored.size(); ++i) {
        ASSERT_EQ(stored[i], std::to_string(10000 + i)) << "not the walk's first files";
    }
    EXPECT_EQ(list_rows(app->library_listbox), qstrings(stored));
}

// A link to the root would walk the whole machine: the box is up from the start of the walk, and
// its cancel stops the walk at its next tick, keeping nothing of it.
TEST_F(DropTest, CancellingDuringTheWalkStopsItAndKeepsNothing) {
    touch(drop_dir(), "a.mp3");
    link_to_folder("/", drop_dir() / "racine");
    start();
    dialogs.cancel_walk_at_tick = 3;
    app->drop_files({QUrl::fromLocalFile(QString::fromStdString(drop_dir().string()))});
    EXPECT_EQ(dialogs.walk_ticks, 3) << "the walk went on after the cancel";
    EXPECT_TRUE(dialogs.progress_reports.empty()) << "batches were stored";
    EXPECT_TRUE(titles_by_id().empty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DropTest, AFileManagersDropOnTheLibraryScreenImports) {
    touch(drop_dir(), "a.mp3");
    start();
    root->show();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(drop_dir().string()))});
    const QPointF at = app->library_listbox->mapTo(app->main_frame, QPoint(10, 10));
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(app->main_frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(app->main_frame, &drop);
    EXPECT_EQ(titles_by_id(), std::vector<std::string>{"a"});
    EXPECT_EQ(list_rows(app->library_listbox), QStringList{"a"});
}

}  // namespace
}  // namespace tonnelix
