/*
 * Exercises playlist export and import end to end: the buttons, the row menu and the file dialogs
 * are worked as a user would, then the boxes, the exported text, the database and the open windows
 * are checked. The fixture starts the application on a working directory, and each file dialog's
 * answer is queued before the action that opens it. Counts and members are read through a separate
 * connection on tonnelix.db, so they show what was committed and not what the application holds in
 * memory. An import is judged as a whole: either the playlist and its new songs are there, or
 * neither is.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <string>

#include "os/path_forms.h"
#include "support/app_fixture.h"
#include "support/list_rows.h"
#include "support/peer_connection.h"
#include "support/silence_wav.h"
#include "support/windows.h"

namespace tonnelix {
namespace {

using namespace test_support;

// The open and the save dialog must both be given exactly this filter, so the tests for both
// compare with one constant.
const QString kFilter = QStringLiteral("Playlists (*.m3u8 *.m3u)");

// The folder where both dialogs are expected to start. Qt returns an empty string when it knows no
// music folder, and the home folder then takes its place.
QString music_folder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

class PlaylistFilesTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        start();
        root->show();
    }
    // The path as the program keeps it once read from a playlist: its separators slashes.
    std::string at(const std::string& name) { return os::slashed(path(name)); }
    // Missing parents are made too, so "listes/Sous" takes one call, and a folder that already
    // exists is no error.
    void make_folder(const std::string& name) {
        std::filesystem::create_directories(os::path_of(path(name)));
    }
    // Binary mode keeps the BOM and the CRLF ends byte for byte; text mode on Windows would add a
    // carriage return before each newline. The temporary stream closes at the end of the
    // statement, so the file is complete before anything reads it.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(os::path_of(path(name)), std::ios::binary) << bytes;
    }
    // Binary here as well, so that a carriage return in an exported file reaches the comparison
    // instead of being dropped on reading.
    std::string read(const std::string& name) {
        std::ifstream in(os::path_of(path(name)), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // copy_file throws if the target exists, so a test can use each target name only once.
    void copy_fixture(const std::string& fixture_name, const std::string& name) {
        std::filesystem::copy_file(os::path_of(fixture(fixture_name)), os::path_of(path(name)));
    }
    std::vector<QWidget*> playlists_windows() { return windows_titled(root, "Mes Playlists"); }
    QPushButton* button(QWidget* window, const QString& text) {
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (b->text() == text) return b;
        }
        return nullptr;
    }
    // Presses "Importer une playlist" in a new playlists window, the file dialog answering
    // `name` in the working directory.
    void import_file(const std::string& name) {
        // The answer must be queued before the click, as the dialog opens during it. Each call
        // also opens one more playlists window, which the tests that count windows have to
        // include.
        dialogs.file_answers.push_back({QString::fromStdString(path(name))});
        app->view_playlists();
        button(playlists_windows().back(), "Importer une playlist")->click();
    }
    // Chooses "Exporter la playlist" on the row of `playlist` in a new playlists window, the
    // save dialog answering `name` in the working directory.
    void export_to(const QString& playlist, const std::string& name) {
        dialogs.save_answers.push_back(QString::fromStdString(path(name)));
        app->view_playlists();
        QListWidget* list = list_in(playlists_windows().back());
        right_press(list, row_y(list, list_rows(list).indexOf(playlist)));
        QMenu* menu = shown_menu(root);
        // A failed ASSERT in a helper leaves the helper only; the calling test goes on to its own
        // checks.
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(choose(menu, "Exporter la playlist"));
    }
    // Each call opens a connection of its own, so the count is that of the database at that
    // moment.
    long long count(const std::string& sql) { return PeerConnection("tonnelix.db").count(sql); }
    // The song ids of a playlist, ascending.
    std::vector<std::string> members(const std::string& playlist) {
        return PeerConnection("tonnelix.db")
            .column(
                "SELECT song_id FROM playlist_songs JOIN playlists ON id = playlist_id "
                "WHERE name = '" +
                playlist + "' ORDER BY 1");
    }
    // A playlist as a player on Windows writes one: a BOM, CRLF line ends, a relative path into
    // a subfolder, an absolute path, a file:// URL with an encoded space, and an entry that is
    // not there. Trois is in the library already.
    void write_windows_style_playlist() {
        // Deux lies below the playlist's own folder and is written as a relative path, so it is
        // found only if entries are resolved against "listes" and not against the working
        // directory.
        make_folder("listes/Sous");
        make_folder("ailleurs");
        make_folder("Mon Album");
        copy_fixture("flac16.flac", "listes/Sous/Deux.flac");
        copy_fixture("cbr.mp3", "ailleurs/Trois.mp3");
        write_silence_wav(path("Mon Album/Quatre.wav"), 1);
        // Registered under the slashed form an import keeps, so that the playlist's entry is
        // recognised as this song and not added a second time.
        app->songs.add_song("Trois", QString::fromStdString(at("ailleurs/Trois.mp3")));
        const std::string quatre = at("Mon Album/Quatre.wav");
        const std::size_t space = quatre.find(' ');
        std::string url = quatre.starts_with('/') ? "file://" : "file:///";
        url.append(quatre, 0, space).append("%20").append(quatre, space + 1);
        // Four entries, of which three exist. The EXTINF line of Deux gives "Artiste - Deux",
        // which differs from its file name, so a title taken from that line would show in the
        // tests.
        write("listes/Voyage.m3u8",
              "\xEF\xBB\xBF#EXTM3U\r\n"
              "#EXTINF:200,Artiste - Deux\r\n" +
                  os::native_form("Sous/Deux.flac") +
                  "\r\n"
                  "#EXTINF:-1,Trois\r\n" +
                  os::native_form(at("ailleurs/Trois.mp3")) + "\r\n" + url + "\r\nAbsente.mp3\r\n");
    }
};

TEST_F(PlaylistFilesTest, ExportWritesAnExtendedM3uOfThePlaylistsTracks) {
    // P ends up with Alpha and Bravo while Charlie stays in the library only, so an export of the
    // whole library would fail here.
    add_silent_songs({"Alpha", "Bravo", "Charlie"}, 1, "P");
    store->add_song_to_playlist(*store->playlist_id_of_name("P"),
                                *store->song_id_of_title("Bravo"));
    app->view_playlists();
    QListWidget* list = list_in(playlists_windows().back());
    right_press(list, row_y(list, 0));
    QStringList entries;
    for (QAction* action : shown_menu(root)->actions()) entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Supprimer la playlist", "Renommer la playlist",
                                    "Exporter la playlist"}));
    // Hidden so that export_to, which looks for the shown menu, finds the one of its own right
    // press.
    shown_menu(root)->hide();

    export_to("P", "P.m3u8");
    ASSERT_EQ(dialogs.file_dialogs.size(), 1u);
    EXPECT_EQ(dialogs.file_dialogs[0], std::pair(QString("Exporter la playlist"), kFilter));
    EXPECT_EQ(dialogs.file_dialog_starts[0], QDir(music_folder()).filePath("P.m3u8"));
    EXPECT_EQ(dialogs.messages,
              std::vector<ShownMessage>{info_box("La playlist 'P' a été exportée.")});

    // The header and two tracks make five lines, each ended by a newline, so the split leaves a
    // sixth, empty piece. A carriage return would stay at the end of a line and fail the
    // comparisons.
    const QStringList lines = QString::fromStdString(read("P.m3u8")).split('\n');
    ASSERT_EQ(lines.size(), 6) << read("P.m3u8");  // the header, two lines per track, the end
    EXPECT_EQ(lines[0], "#EXTM3U");                // no BOM before it
    QStringList exported;
    // With six pieces, i takes the values 1 and 3: each step covers an EXTINF line and the path
    // after it, and the empty last piece is left out.
    for (int i = 1; i + 1 < lines.size(); i += 2) {
        ASSERT_TRUE(lines[i].startsWith("#EXTINF:-1,")) << lines[i].toStdString();
        // "#EXTINF:-1," is 11 characters long, so the title starts at index 11.
        const QString title = lines[i].mid(11);
        // The path the library holds, absolute, in the system's own form.
        EXPECT_EQ(lines[i + 1].toStdString(),
                  os::native_form(os::slashed(path(title.toStdString() + ".wav"))));
        exported << title;
    }
    EXPECT_EQ(sorted(exported), (QStringList{"Alpha", "Bravo"}));
    EXPECT_EQ(lines[5], "");
}

TEST_F(PlaylistFilesTest, AFailedExportSaysWhyAndLeavesNoFile) {
    store->add_playlist("P");
    export_to("P", "absent/P.m3u8");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const ShownMessage& box = dialogs.messages[0];
    EXPECT_EQ(box.kind, MessageKind::error);
    EXPECT_EQ(box.title, "Erreur");
    // The reason after the prefix may vary with the system, so the test asks only that there is
    // one.
    const QString prefix = "La playlist n'a pas pu être exportée : ";
    EXPECT_TRUE(box.text.startsWith(prefix) && box.text.size() > prefix.size())
        << box.text.toStdString();
    // The missing folder is what makes the export fail. It must not be created on the way, and
    // without it no partial file can remain.
    EXPECT_FALSE(std::filesystem::exists(os::path_of(path("absent"))));
}

TEST_F(PlaylistFilesTest, CancelledDialogsAndAPlaylistDeletedSinceChangeNothing) {
    store->add_playlist("P");
    app->view_playlists();
    // No answer is queued, which the test dialogs treat as a cancel.
    button(playlists_windows().back(), "Importer une playlist")->click();  // cancelled
    // Called directly and not through export_to, so no second playlists window opens and the count
    // below stays at one.
    app->export_playlist(*store->playlist_id_of_name("P"), "P");           // cancelled
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.file_dialogs[0], std::pair(QString("Importer une playlist"), kFilter));
    EXPECT_EQ(dialogs.file_dialog_starts[0], music_folder());
    EXPECT_EQ(count("SELECT count(*) FROM playlists"), 1);
    EXPECT_EQ(playlists_windows().size(), 1u);

    // The id is taken before the deletion, as a window opened earlier would still hold it. The two
    // dialogs counted at the end are the cancelled ones above: the playlist's existence is checked
    // before a place to save is asked for.
    const RowId gone = *store->playlist_id_of_name("P");
    store->delete_playlist(gone);
    app->export_playlist(gone, "P");
    EXPECT_EQ(dialogs.messages,
              std::vector<ShownMessage>{error_box("Cette playlist n'existe plus.")});
    EXPECT_EQ(dialogs.file_dialogs.size(), 2u);  // not asked where
}

TEST_F(PlaylistFilesTest, AWindowsPlayersM3u8ImportsTheSongsFoundAndNamesTheMissingOne) {
    write_windows_style_playlist();
    // Taken before the import: finding this same id among the members afterwards proves that the
    // existing song was reused, not replaced by a new row.
    const std::string trois = std::to_string(*store->song_id_of_title("Trois"));
    import_file("listes/Voyage.m3u8");

    EXPECT_EQ(
        dialogs.messages,
        std::vector<ShownMessage>{info_box(
            "La playlist 'Voyage' a été importée : 3 chansons.\nIntrouvables : Absente.mp3.")});
    // Each song once in the library: Trois as it was, the two others added, titled by their
    // file names as an import titles them.
    EXPECT_EQ(count("SELECT count(*) FROM songs"), 3);
    EXPECT_EQ(store->path_of_title("Deux"), at("listes/Sous/Deux.flac"));
    EXPECT_EQ(store->path_of_title("Quatre"), at("Mon Album/Quatre.wav"));
    std::vector<std::string> expected = {trois, std::to_string(*store->song_id_of_title("Deux")),
                                         std::to_string(*store->song_id_of_title("Quatre"))};
    // Both lists are put in the same text order before they are compared: as text "10" comes
    // before "9", an order the query need not share.
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> got = members("Voyage");
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    // The library list shows the new songs, and a new playlists window the new playlist.
    EXPECT_EQ(sorted(list_rows(app->library_listbox)), (QStringList{"Deux", "Quatre", "Trois"}));
    // One window was opened by import_file, the other by the import itself once it succeeded.
    ASSERT_EQ(playlists_windows().size(), 2u);
    EXPECT_EQ(list_rows(list_in(playlists_windows().back())), QStringList{"Voyage"});
}

TEST_F(PlaylistFilesTest, ANameInUseTakesTheNextFreeNumber) {
    write_windows_style_playlist();
    store->add_playlist("Voyage");
    store->add_playlist("Voyage (2)");
    import_file("listes/Voyage.m3u8");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        "La playlist 'Voyage (3)' a été importée : 3 chansons."));
    EXPECT_EQ(members("Voyage (3)").size(), 3u);
    // The playlist that already had the name is left empty: the import neither fills nor replaces
    // it.
    EXPECT_TRUE(members("Voyage").empty());
}

TEST_F(PlaylistFilesTest, TheBoxNamesTenMissingEntriesAndCountsTheRest) {
    std::string text = "#EXTM3U\n";
    // Twelve absent files, 101 to 112, plus notes.txt and the web address below make 14 entries.
    // The box names the first ten, up to m110, and counts the other 4.
    for (int i = 101; i <= 112; ++i) text.append("m").append(std::to_string(i)).append(".mp3\n");
    // This file does exist, yet it is expected among the entries not found, and it adds no song.
    write("notes.txt", "pas de son");
    text += "notes.txt\nhttp://radio.example/flux\n";
    write("Manque.m3u", text);
    import_file("Manque.m3u");
    EXPECT_EQ(dialogs.messages,
              std::vector<ShownMessage>{info_box(
                  "La playlist 'Manque' a été importée : 0 chansons.\nIntrouvables : m101.mp3, "
                  "m102.mp3, m103.mp3, m104.mp3, m105.mp3, m106.mp3, m107.mp3, m108.mp3, "
                  "m109.mp3, m110.mp3 et 4 autres.")});
    EXPECT_EQ(count("SELECT count(*) FROM songs"), 0);
}

TEST_F(PlaylistFilesTest, DuplicateEntriesMakeOneMember) {
    write_silence_wav(path("Un.wav"), 1);
    // The same file three times, in two spellings: relative, absolute in the system's form, then
    // relative again. They must all come down to one path before songs and members are added.
    write("Double.m3u8", "Un.wav\n" + os::native_form(at("Un.wav")) + "\nUn.wav\n");
    import_file("Double.m3u8");
    EXPECT_EQ(dialogs.messages, std::vector<ShownMessage>{
                                    info_box("La playlist 'Double' a été importée : 1 chanson.")});
    EXPECT_EQ(count("SELECT count(*) FROM songs"), 1);
    EXPECT_EQ(members("Double").size(), 1u);
}

TEST_F(PlaylistFilesTest, AFileThatIsNoPlaylistGetsTheBoxAndMakesNothing) {
    // No entry at all, comments only, and MP3 data under a playlist's extension. All three are
    // refused, unlike a list whose entries are merely missing, which still makes a playlist of 0
    // songs.
    write("vide.m3u8", "");
    write("commentaires.m3u", "#EXTM3U\r\n# rien\r\n");
    copy_fixture("cbr.mp3", "son.m3u");
    for (const char* name : {"vide.m3u8", "commentaires.m3u", "son.m3u"}) {
        dialogs.messages.clear();
        import_file(name);
        EXPECT_EQ(dialogs.messages,
                  std::vector<ShownMessage>{error_box("Ce fichier ne contient aucune chanson.")})
            << name;
    }
    EXPECT_EQ(count("SELECT count(*) FROM playlists"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM songs"), 0);
    EXPECT_EQ(playlists_windows().size(), 3u);  // only those the test opened
}

TEST_F(PlaylistFilesTest, AFailureHalfwayLeavesNoPlaylistAndNoNewSong) {
    write_windows_style_playlist();
    // Quatre is refused, once Deux has been added and both made members.
    ASSERT_EQ(PeerConnection("tonnelix.db")
                  .exec("CREATE TRIGGER refuse AFTER INSERT ON songs WHEN NEW.title = 'Quatre' "
                        "BEGIN SELECT RAISE(ABORT, 'refusé'); END"),
              "");
    // The trigger's ABORT undoes only the insert that fired it. Deux and the playlist, written
    // before, disappear only if the application rolls back its whole transaction.
    import_file("listes/Voyage.m3u8");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(
        dialogs.messages[0].text.startsWith("La bibliothèque n'a pas pu être enregistrée : "))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM playlists"), 0);
    // The one song left is Trois, added before the import began.
    EXPECT_EQ(count("SELECT count(*) FROM songs"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM playlist_songs"), 0);
    // Reloaded from the database, so the rows compared are the stored ones and not a list that was
    // simply never refreshed.
    app->load_library();
    EXPECT_EQ(list_rows(app->library_listbox), QStringList{"Trois"});
    EXPECT_EQ(playlists_windows().size(), 1u);
}

TEST_F(PlaylistFilesTest, APlaylistExportedAndImportedAgainHoldsTheSameSongs) {
    add_silent_songs({"Alpha", "Bravo", "Charlie"}, 1, "P");
    store->add_song_to_playlist(*store->playlist_id_of_name("P"),
                                *store->song_id_of_title("Charlie"));
    export_to("P", "P.m3u8");
    // Drops the box of the export, so that only the import's is compared.
    dialogs.messages.clear();
    import_file("P.m3u8");
    EXPECT_EQ(dialogs.messages, std::vector<ShownMessage>{
                                    info_box("La playlist 'P (2)' a été importée : 2 chansons.")});
    // P still exists, so the copy is named "P (2)". Both queries return ids in the same order and
    // can be compared directly; equal ids and a library still at 3 songs show that the exported
    // paths led back to the existing songs.
    EXPECT_EQ(members("P (2)"), members("P"));
    EXPECT_EQ(members("P").size(), 2u);
    EXPECT_EQ(count("SELECT count(*) FROM songs"), 3);
}

}  // namespace
}  // namespace tonnelix
