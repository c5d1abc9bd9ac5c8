/*
 * Drives the import button and the search field of the started program, then compares the list on
 * screen with the rows in the database. The dialogs are scripted: a test queues the paths that the
 * next file dialog gives, and the messages and progress reports are recorded for it to check.
 * Songs added to the store before start() play the library of an earlier run. Where a test
 * compares the list with the database unsorted, the order must agree as well as the titles.
 * Filtering hangs on key releases, so the search tests send real key events.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "support/app_fixture.h"
#include "support/library_reads.h"
#include "support/list_rows.h"
#include "support/peer_connection.h"
#include "support/typing.h"

namespace tonnelix {
namespace {

using test_support::AppTest;
using test_support::list_rows;
using test_support::PeerConnection;
using test_support::qstrings;
using test_support::ShownMessage;
using test_support::sorted;
using test_support::type_text;

// Compared whole, wording included. It names no song, so the tests tell which one was refused from
// the stored paths.
const ShownMessage kDuplicate{MessageKind::error, "Erreur",
                              "Cette chanson est déjà dans la bibliothèque."};

// Keeps the order in which the store returns the titles; tests that care only about which ones are
// there sort the result.
QStringList database_titles(LibraryStore& store) {
    return qstrings(test_support::all_titles(store));
}

class ImportTest : public AppTest {
  protected:
    // The answer must be queued before the click, since the click opens the dialog that takes it.
    // An empty list stands for a cancelled dialog. The tests read the results straight after, with
    // no wait.
    void import(const QStringList& paths) {
        dialogs.file_answers.push_back(paths);
        app->import_button->click();
    }
};

TEST_F(ImportTest, AsksForAudioFilesWithOneFilter) {
    start();
    import({});
    ASSERT_EQ(dialogs.file_dialogs.size(), 1u);
    EXPECT_EQ(dialogs.file_dialogs[0].first, "Choisissez des chansons");
    EXPECT_EQ(dialogs.file_dialogs[0].second, "Audio Files (*.mp3 *.flac *.wav)");
}

TEST_F(ImportTest, ADuplicateInTheMiddleGetsOneBoxBetweenTheOthers) {
    const std::string kept = path("Deux.mp3");  // its file in place: a duplicate
    std::ofstream(kept) << "x";
    store->add_song("Deux", kept);
    start();
    QStringList rows_while_box_up;
    // Reads the list from inside the import, while the box holds it up. Once the import has
    // returned, all three titles are there and the order of events can no longer be told.
    dialogs.while_message_shown = [&](const ShownMessage&) {
        rows_while_box_up = list_rows(app->library_listbox);
    };
    import({"/m/Un.mp3", "/m/Deux.flac", "/m/Trois.wav"});

    EXPECT_EQ(dialogs.messages, std::vector<ShownMessage>{kDuplicate});
    // The box came after the first was added and shown, before the third was handled.
    EXPECT_TRUE(rows_while_box_up.contains("Un"));
    EXPECT_FALSE(rows_while_box_up.contains("Trois"));
    EXPECT_EQ(store->path_of_title("Un"), "/m/Un.mp3");
    EXPECT_EQ(store->path_of_title("Deux"), kept);  // the stored song is untouched
    EXPECT_EQ(store->path_of_title("Trois"), "/m/Trois.wav");
    EXPECT_EQ(list_rows(app->library_listbox), database_titles(*store));
}

// A song whose file is gone takes the path of a file picked with its title, keeping its
// identifier; one whose file is still there stays a duplicate. The import then says how many were
// found again.
TEST_F(ImportTest, SongsWhoseFilesAreGoneAreFoundAgainAndSaidSoAtTheEnd) {
    const std::string kept = path("Gardée.mp3");
    std::ofstream(kept) << "x";
    store->add_song("Gardée", kept);
    // Nothing is written at this path or the next, so both songs have lost their files.
    store->add_song("Partie", path("ancien/Partie.mp3"));
    store->add_song("Perdue", path("ancien/Perdue.wav"));
    const RowId partie = *store->song_id_of_title("Partie");
    start();
    // The picked files are not written either; the titles decide. Partie and Perdue match songs
    // without a file and take the new paths, Gardée is a duplicate, and Neuve is simply added: two
    // found again, one box for the duplicate.
    const QString dir = QString::fromStdString(path("nouveau/"));
    import({dir + "Partie.flac", dir + "Gardée.mp3", dir + "Perdue.wav", dir + "Neuve.mp3"});

    EXPECT_EQ(
        dialogs.messages,
        (std::vector<ShownMessage>{kDuplicate, test_support::info_box("Chansons retrouvées : 2")}));
    // Deleting the row and adding another could give the right title and path under a new
    // identifier; this comparison would catch it.
    EXPECT_EQ(store->song_id_of_title("Partie"), partie);
    EXPECT_EQ(store->path_of_title("Partie"), (dir + "Partie.flac").toStdString());
    EXPECT_EQ(store->path_of_title("Perdue"), (dir + "Perdue.wav").toStdString());
    EXPECT_EQ(store->path_of_title("Gardée"), kept);
    EXPECT_EQ(store->path_of_title("Neuve"), (dir + "Neuve.mp3").toStdString());
    EXPECT_EQ(sorted(database_titles(*store)),
              (QStringList{"Gardée", "Neuve", "Partie", "Perdue"}));
}

// A name whose bytes are not UTF-8 reaches the program as text with U+FFFD in it: stored so, it
// would name no file. One that really holds U+FFFD is a name like any other.
TEST_F(ImportTest, NamesThatAreNotUtf8AreRefusedAndCountedInOneBox) {
    start();
    const std::string folder = path("");
    // The byte E9 opens a three-byte sequence in UTF-8, and the dot after it cannot continue one,
    // so the name is not valid UTF-8.
    std::ofstream(folder + "/caf\xE9.wav") << "";  // Latin-1 bytes, as an old disk has them
    std::ofstream(folder + "/Bon.wav") << "";
    std::ofstream(folder + "/Vrai \xEF\xBF\xBD.wav") << "";  // a real U+FFFD
    const QString dir = QString::fromStdString(folder);
    const QString latin1 = QFile::decodeName(QByteArray::fromStdString(folder + "/caf\xE9.wav"));
    // The premise of the test: if the decoding left no U+FFFD in the name, the refusal below would
    // not be put to the proof.
    ASSERT_TRUE(latin1.contains(QChar(QChar::ReplacementCharacter)));
    import({latin1, dir + "Bon.wav", dir + QString::fromUtf8("Vrai \uFFFD.wav"), latin1});

    // The unreadable name was picked twice, so the count is of picked entries, not of distinct
    // files, and both share one box.
    EXPECT_EQ(dialogs.messages,
              (std::vector<ShownMessage>{
                  {MessageKind::error, "Erreur", "Fichiers ignorés (nom illisible) : 2"}}));
    EXPECT_EQ(database_titles(*store), (QStringList{"Bon", QString::fromUtf8("Vrai \uFFFD")}));
    EXPECT_EQ(list_rows(app->library_listbox), database_titles(*store));
}

// Both names give the title "Song", so the second is held against the row stored a moment before,
// within the same import.
TEST_F(ImportTest, TheSameNameInTwoFormatsKeepsTheFirstTheDialogGave) {
    // Files in place, as the dialog gives them: the first stored is there when the second comes.
    for (const char* name : {"Song.mp3", "Song.flac"}) std::ofstream(path(name)) << "x";
    start();
    import({QString::fromStdString(path("Song.mp3")), QString::fromStdString(path("Song.flac"))});
    EXPECT_EQ(store->path_of_title("Song"), path("Song.mp3"));
    EXPECT_EQ(dialogs.messages, std::vector<ShownMessage>{kDuplicate});
    EXPECT_EQ(test_support::all_titles(*store).size(), 1u);
}

// Only the last ending is cut: "Live.at.home.flac" becomes "Live.at.home". Cut at the first dot,
// both live songs would be "Live" and the second a duplicate. A name that is nothing but ".mp3"
// keeps it as its title.
TEST_F(ImportTest, NamesThatDifferAfterTheirFirstDotAreDistinctSongs) {
    start();
    import({"/album1/01. Intro.mp3", "/album1/02. Outro.mp3", "/live/Live.at.home.flac",
            "/live/Live.at.work.flac", "/odd/.mp3"});
    EXPECT_TRUE(dialogs.messages.empty());
    QStringList titles = database_titles(*store);
    titles.sort();
    // The sort goes by character code: the dot comes before the digits, and the digits before the
    // letters.
    EXPECT_EQ(titles,
              (QStringList{".mp3", "01. Intro", "02. Outro", "Live.at.home", "Live.at.work"}));
}

TEST_F(ImportTest, CancellingChangesNothingAndKeepsTheFilter) {
    store->add_song("Rock", "/m/Rock.mp3");
    store->add_song("Jazz", "/m/Jazz.mp3");
    start();
    QTest::keyClicks(app->search_entry, "ro");
    ASSERT_EQ(list_rows(app->library_listbox), QStringList{"Rock"});
    import({});
    // A cancelled dialog must not even refill the list, as a refill would bring Jazz back while
    // "ro" is still in the field.
    EXPECT_EQ(list_rows(app->library_listbox), QStringList{"Rock"});
    EXPECT_EQ(test_support::all_titles(*store).size(), 2u);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ImportTest, AnImportShowsTheWholeLibraryAndLeavesTheFieldAlone) {
    store->add_song("abc", "/m/abc.mp3");
    store->add_song("xyz", "/m/xyz.mp3");
    start();
    QTest::keyClicks(app->search_entry, "abc");
    ASSERT_EQ(list_rows(app->library_listbox), QStringList{"abc"});
    import({"/m/new.mp3"});
    // All three songs show although the field still says "abc": the refill after an import does
    // not apply the filter.
    EXPECT_EQ(list_rows(app->library_listbox).size(), 3);
    EXPECT_EQ(app->search_entry->text(), "abc");
    // The filter applies again at the next key release.
    QTest::keyClick(app->search_entry, Qt::Key_Shift);
    EXPECT_EQ(list_rows(app->library_listbox), QStringList{"abc"});
}

TEST_F(ImportTest, CancellingTheProgressStopsAfterTheCurrentFileAndKeepsWhatWasCommitted) {
    start();
    // The cancel comes with the second report. The file b is still stored, while c and d are never
    // reached and never reported.
    dialogs.cancel_progress_at = 2;
    import({"/m/a.mp3", "/m/b.mp3", "/m/c.mp3", "/m/d.mp3"});
    EXPECT_EQ(dialogs.progress_reports, (std::vector<int>{1, 2}));
    EXPECT_EQ(database_titles(*store), (QStringList{"a", "b"}));
    EXPECT_EQ(list_rows(app->library_listbox), (QStringList{"a", "b"}));
}

TEST_F(ImportTest, TitlesWithQuotesAndSqlAreStoredAndShownVerbatim) {
    start();
    // Pasted into a statement, the third title would close the string and drop the table, and %
    // and _ are wildcards to LIKE. Each must come back as plain text.
    const QStringList titles = {"Rock'n'Roll", "\"Guillemets\"", "x'); DROP TABLE songs;--",
                                "100% _pur_", "Ça ira"};
    QStringList paths;
    for (const QString& t : titles) paths << "/m/" + t + ".mp3";
    import(paths);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(sorted(list_rows(app->library_listbox)), sorted(titles));
    EXPECT_EQ(store->path_of_title("x'); DROP TABLE songs;--"), "/m/x'); DROP TABLE songs;--.mp3");
}

// The in-memory titles must agree with what the database returns, whichever way it reads them.
TEST_F(ImportTest, TheListKeepsTheDatabaseOrderAcrossImportsAndRemovals) {
    // The clef lies beyond U+FFFF, so UTF-16 and UTF-8 order it differently against the wide A,
    // U+FF21. UTF-16 starts it with D834, below FF21; UTF-8 starts it with F0, above EF. A list
    // sorted by QString's own comparison could thus disagree with a database that compares bytes.
    start();
    import({"/m/zeta.mp3", "/m/Alpha.mp3", "/m/été.mp3", "/m/Éclat.mp3", "/m/𝄞 clef.mp3",
            "/m/\uFF21 wide.mp3", "/m/alpha.mp3", "/m/0.mp3"});
    EXPECT_EQ(list_rows(app->library_listbox), database_titles(*store));
    // Removes the song behind the list's back, so the refill has to pick up the change. "alpha" is
    // another title and stays.
    app->songs.remove_song("Alpha");
    app->load_library();
    EXPECT_EQ(list_rows(app->library_listbox), database_titles(*store));
}

TEST_F(ImportTest, AnOlderTableWithoutTheTitleIndexKeepsRowOrder) {
    // The store must let go of the database before its file is deleted: Windows refuses to remove
    // an open file, and elsewhere the old connection would go on using the deleted one.
    store.reset();
    std::filesystem::remove("tonnelix.db");
    ASSERT_EQ(PeerConnection("tonnelix.db")
                  .exec("CREATE TABLE songs (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, "
                        "file_path TEXT)"),
              "");
    store.emplace("tonnelix.db");
    start();
    import({"/m/zeta.mp3", "/m/Alpha.mp3", "/m/beta.mp3"});
    // The order in which the files were picked. No sort by title gives it, with or without regard
    // to case.
    EXPECT_EQ(list_rows(app->library_listbox), (QStringList{"zeta", "Alpha", "beta"}));
    EXPECT_EQ(list_rows(app->library_listbox), database_titles(*store));
}

TEST_F(ImportTest, ACommitByAnotherConnectionShowsAtTheNextRefill) {
    store->add_song("Mine", "/m/Mine.mp3");
    start();
    // This row goes in through a second connection, so the running program learns of it only by
    // looking at the database again.
    ASSERT_EQ(PeerConnection("tonnelix.db")
                  .exec("INSERT INTO songs (title, file_path) VALUES ('Theirs', '/t.mp3')"),
              "");
    app->load_library();
    EXPECT_EQ(list_rows(app->library_listbox), database_titles(*store));
    EXPECT_EQ(list_rows(app->library_listbox).size(), 2);
}

class SearchTest : public AppTest {
  protected:
    // The songs go in before start(), so the first fill of the list already shows all seven.
    void SetUp() override {
        AppTest::SetUp();
        for (const char* t :
             {"Rock Lobster", "Hard ROCK", "Jazz", "École", "été indien", "Éternel", "rocking"}) {
            store->add_song(t, std::string("/m/") + t + ".mp3");
        }
        start();
    }
    QStringList shown() { return list_rows(app->library_listbox); }
    // Lets a case name its titles in any order. They must be spelled exactly as stored, since a
    // title that the database does not hold drops out of the expected rows.
    QStringList expected_in_database_order(const QStringList& wanted) {
        QStringList out;
        for (const QString& t : database_titles(*store)) {
            if (wanted.contains(t)) out << t;
        }
        return out;
    }
};

TEST_F(SearchTest, FiltersCaseAndAccentAwareInTheDatabaseOrder) {
    struct Case {
        const char* typed;
        QStringList expected;
    };
    // Case is ignored for accented letters too, so "ÉT" finds "été indien", but an accent counts:
    // "é" does not find the plain e of "Rock Lobster". The text may match anywhere, even across a
    // space, as "k l" does.
    const Case cases[] = {
        {"ROCK", {"Rock Lobster", "Hard ROCK", "rocking"}},
        {"é", {"École", "été indien", "Éternel"}},
        {"ÉT", {"été indien", "Éternel"}},
        {"k l", {"Rock Lobster"}},
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        // Clearing sends no key release, so the rows of the previous case stay until the typing
        // that follows.
        app->search_entry->clear();
        type_text(app->search_entry, QString::fromUtf8(c.typed));
        EXPECT_EQ(shown(), expected_in_database_order(c.expected)) << c.typed;
    }
    // Deleting the text shows every title again.
    while (!app->search_entry->text().isEmpty())
        QTest::keyClick(app->search_entry, Qt::Key_Backspace);
    EXPECT_EQ(shown(), database_titles(*store));
}

TEST_F(SearchTest, OnlyAKeyReleaseFiltersAndKeysThatChangeNoTextDoToo) {
    app->search_entry->setText("jazz");  // no key release: not filtered yet
    EXPECT_EQ(shown().size(), 7);
    // Left changes no text; its release alone makes the list catch up with "jazz".
    QTest::keyClick(app->search_entry, Qt::Key_Left);
    EXPECT_EQ(shown(), QStringList{"Jazz"});
    QTest::keyClick(app->search_entry, Qt::Key_Shift);
    EXPECT_EQ(shown(), QStringList{"Jazz"});
}

}  // namespace
}  // namespace tonnelix
