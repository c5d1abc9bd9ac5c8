/*
 * Runs the program and its library store against surroundings they do not control: file and folder
 * permissions, tables that already exist, a lying audio header and odd titles. The permission
 * cases write a library, change the modes, launch the real program as a separate process and judge
 * it by exit status, error output and a hash of the library taken before and after. The table
 * cases open the store inside the test process, and the odd inputs go through the app fixture with
 * its scripted dialogs.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <filesystem>
#include <fstream>

#include "library/title_list_model.h"
#include "playback/duration_probe.h"
#include "support/app_fixture.h"
#include "support/list_rows.h"
#include "support/peer_connection.h"
#include "support/system.h"
#include "support/typing.h"

namespace tonnelix {
namespace {

using namespace test_support;

// Gives the SHA-256 of the whole file, or an empty array when it cannot be opened.
QByteArray digest(const std::string& file) {
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A status of 0 covers two outcomes: the program ended by itself with 0, or it was still running
// after three seconds and was stopped.
struct ProgramRun {
    int status;
    QString out;
    QString err;
};

// The real program in `dir`, as the unprivileged user "nobody" when the test runs as root (root
// writes through any permission), stopped as soon as its window is built.
ProgramRun start_program(const std::string& dir) {
    QProcess program;
    program.setWorkingDirectory(QString::fromStdString(dir));
    QStringList args;
    QString command = TONNELIX_BINARY;
    if (runs_as_root()) {
        // The lone "--" ends setpriv's own options, so what follows is taken as the command to
        // run.
        args = {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                QString::fromStdString(runnable_by_nobody(TONNELIX_BINARY))};
        command = "setpriv";
    }
    program.start(command, args);
    if (!program.waitForFinished(3000)) {  // still running: it started
        program.terminate();
        // Waiting again lets the process end and its last output arrive before both streams are
        // read. The 0 returned next is fixed, as an exit caused by terminate() says nothing about
        // the start.
        program.waitForFinished();
        return {0, QString::fromUtf8(program.readAllStandardOutput()),
                QString::fromUtf8(program.readAllStandardError())};
    }
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}

// True when the program, or its copy, can be run as "nobody" here.
bool nobody_can_run_the_program() {
    if (!runs_as_root()) return true;  // not root: run as ourselves, permissions apply already
    QProcess probe;
    // Running "test -x" under the other identity checks the folders leading to the program as well
    // as its execute bit, since a folder that user cannot search hides the file.
    probe.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "test", "-x",
                            QString::fromStdString(runnable_by_nobody(TONNELIX_BINARY))});
    // A timeout, a crash, a setpriv that cannot be started and a non-zero exit all count as no.
    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

class DamagedSurroundingsTest : public WorkdirTest {
  protected:
    void SetUp() override {
        WorkdirTest::SetUp();
        runs_as_nobody = nobody_can_run_the_program();
    }
    bool runs_as_nobody = false;
    std::string library() { return path("tonnelix.db"); }
    // Returns void because ASSERT_EQ can only be used in a function that does.
    void make_library() {
        ASSERT_EQ(
            PeerConnection(library()).exec(
                "CREATE TABLE songs (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT UNIQUE, "
                "file_path TEXT);"
                "INSERT INTO songs (title, file_path) VALUES ('Gardée', '/m/Gardée.mp3');"),
            "");
    }
    // Replaces the whole mode of the working directory. Its write bit decides whether files can be
    // created beside the library, which the library's own mode does not control.
    void open_for_nobody(std::filesystem::perms dir_mode) {
        std::filesystem::permissions(path(""), dir_mode);
    }
};

// A backup restored from a read-only medium is shown as it is: the program starts on it, read-only,
// and leaves it as it was.
TEST_F(DamagedSurroundingsTest, AReadOnlyLibraryIsOpenedReadOnlyAndKept) {
    if (!runs_as_nobody) GTEST_SKIP() << "the build folder is not reachable for user nobody";
    if (writes_through_read_only_marks()) GTEST_SKIP() << "root under Wine writes through them";
    make_library();
    // Only after the table is written does the file lose its write bits. The folder is then opened
    // to everyone, so the file's mode is the one obstacle left.
    std::filesystem::permissions(library(), std::filesystem::perms(0444));
    open_for_nobody(std::filesystem::perms(0777));
    QByteArray before = digest(library());
    ProgramRun run = start_program(path(""));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("lecture seule")) << run.err.toStdString();
    EXPECT_EQ(digest(library()), before);
}

TEST_F(DamagedSurroundingsTest, AReadOnlyWorkingDirectoryIsRefusedClearlyAndKeepsTheLibrary) {
    if (!runs_as_nobody) GTEST_SKIP() << "the build folder is not reachable for user nobody";
    make_library();
    std::filesystem::permissions(library(), std::filesystem::perms(0666));
    open_for_nobody(std::filesystem::perms(
        0755));  // nobody may read and write the file, not create one beside it
    QByteArray before = digest(library());
    ProgramRun run = start_program(path(""));
    // A program still running after three seconds would give 0, so this also proves that it gave
    // up by itself.
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.err.contains("tonnelix.db")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(digest(library()), before);

    // The folder keeps mode 0755, so the second run has no library to open and no right to create
    // one.
    std::filesystem::remove(library());  // and with no library at all
    run = start_program(path(""));
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(std::filesystem::exists(library()));
}

// The schema is run on the library before the store opens it, and `usable` picks which half of the
// test applies. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct TableCase {
    const char* name;
    const char* schema;
    bool usable;
};

// CTest lists the case by what it checks.
void PrintTo(const TableCase& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class ExistingTablesTest : public DamagedSurroundingsTest,
                           public ::testing::WithParamInterface<TableCase> {};

TEST_P(ExistingTablesTest, AreRefusedBeforeAnyWriteOrUsedAsTheyAre) {
    ASSERT_EQ(PeerConnection(library()).exec(GetParam().schema), "");
    QByteArray before = digest(library());
    if (!GetParam().usable) {
        try {
            LibraryStore store(library());
            ADD_FAILURE() << "opened";
        } catch (const DatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("colonne"), std::string::npos) << e.what();
        }
        // Compared outside the try block, when a store that did open would already be closed and
        // its writes would show.
        EXPECT_EQ(digest(library()), before);  // nothing written, not even the journal mode
        return;
    }
    LibraryStore store(library());
    store.add_song("Nouvelle", "/m/Nouvelle.mp3");
    store.add_playlist("P");
    RowId p = *store.playlist_id_of_name("P");
    store.add_song_to_playlist(p, *store.song_id_of_title("Nouvelle"));
    // In the usable case `genre` stands between `id` and `title`, and only `songs` exists
    // beforehand. Getting one track back shows that the extra columns do no harm and that the
    // other tables were added.
    EXPECT_EQ(store.playlist_tracks(p).size(), 1u);
}

// Each refused schema creates a single table lacking one needed column, so the refusal can only
// come from that table.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExistingTablesTest,
    ::testing::Values(
        TableCase{"songs_without_file_path",
                  "CREATE TABLE songs (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT UNIQUE)",
                  false},
        TableCase{"playlists_without_name",
                  "CREATE TABLE playlists (id INTEGER PRIMARY KEY, label TEXT)", false},
        TableCase{"memberships_without_song",
                  "CREATE TABLE playlist_songs (playlist_id INTEGER, track INTEGER)", false},
        TableCase{"songs_with_more_columns",
                  "CREATE TABLE songs (id INTEGER PRIMARY KEY AUTOINCREMENT, genre TEXT, "
                  "title TEXT UNIQUE, file_path TEXT, rating INTEGER DEFAULT 3)",
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

class StrangeInputTest : public AppTest {};

TEST_F(StrangeInputTest, AWavHeaderClaimingFourGibibytesNeitherCrashesNorLies) {
    std::ifstream in(fixture("tone_half_second.wav"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Writes the lowest byte first, as RIFF requires: 0xFFFFFFF8 becomes F8 FF FF FF.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    put32(4, 0xFFFFFFF8u);   // RIFF size
    // Offset 40 is the data size only in the plain 44-byte header, where a 16-byte format chunk is
    // followed directly by the data chunk. A fixture laid out otherwise would need another offset.
    put32(40, 0xFFFFFFF0u);  // data chunk size
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the probe reads it.
    std::ofstream("huge.wav", std::ios::binary) << bytes;

    ::testing::internal::CaptureStdout();
    double seconds = probe_audio_duration("huge.wav");
    ::testing::internal::GetCapturedStdout();
    // Zero is accepted too: the probe may refuse the file, but may not report more than its half
    // second.
    EXPECT_GE(seconds, 0.0);
    EXPECT_LE(seconds, 0.51);  // what the file holds, not what the header claims

    store->add_song("Énorme", path("huge.wav"));
    start();
    app->play_song_by_title("Énorme");
    // Either it plays what there is, or the box says it cannot: never a stuck screen.
    if (app->player->playing()) {
        // qWaitFor keeps the event loop running while it waits; three seconds leaves ample room
        // for half a second of sound.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !app->player->playing(); }, 3000));
    } else {
        // Fatal on purpose, since the next line indexes the first message.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].title, "Erreur");
    }
}

TEST_F(StrangeInputTest, TitlesWithNewlinesBidiMarksAndAstralCharactersStayVerbatim) {
    start();
    const QStringList titles = {QString::fromUtf8("Deux\nlignes"),
                                QString::fromUtf8("\u200F\u0645\u0631\u062D\u0628\u0627 \u202Eabc"),
                                QString::fromUtf8("🎸 Riff 𝄞"),
                                QString::fromUtf8("tab\tet\rretour")};
    QStringList paths;
    for (const QString& t : titles) paths << "/m/" + t + ".flac";
    // The answer is queued before the import starts, because the import asks for its files through
    // the scripted dialogs.
    dialogs.file_answers.push_back(paths);
    app->import_songs();
    EXPECT_TRUE(dialogs.messages.empty());
    // Both sides are sorted, so this checks the titles and not the order of the list.
    EXPECT_EQ(sorted(list_rows(app->library_listbox)), sorted(titles));
    for (const QString& t : titles) {
        EXPECT_EQ(store->path_of_title(t.toStdString()), ("/m/" + t + ".flac").toStdString());
    }
    // The guitar lies outside the basic plane and takes two UTF-16 units in a QString. The search
    // must match the pair and leave only the one title that holds it.
    type_text(app->search_entry, QString::fromUtf8("🎸"));
    EXPECT_EQ(list_rows(app->library_listbox), QStringList{QString::fromUtf8("🎸 Riff 𝄞")});
}

}  // namespace
}  // namespace tonnelix
