/*
 * Checks the library store against a real SQLite database file: its schema, its durability, the
 * errors it throws, and what its reads and changes do with missing or awkward rows. Most tests
 * start with a store already open on tonnelix.db and work through its methods. Where the store's
 * own answer would prove too little, a second connection reads or changes the same file beside it.
 * The last two tests prepare the file first and open the store themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "store/library_store.h"
#include "support/connection_spy.h"
#include "support/library_reads.h"
#include "support/peer_connection.h"
#include "support/workdir.h"

namespace tonnelix {
namespace {

using test_support::PeerConnection;
using test_support::WorkdirTest;

// The table's column names, in order, as a second connection reads them.
std::vector<std::string> column_names(const std::string& table) {
    return PeerConnection("tonnelix.db")
        .column("SELECT name FROM pragma_table_info('" + table + "')");
}

class StoreTest : public WorkdirTest {
  protected:
    // The base comes first because the store's file name is relative: it has to resolve in the
    // test's own working directory.
    void SetUp() override {
        WorkdirTest::SetUp();
        store.emplace("tonnelix.db");
    }
    void TearDown() override {
        // Closes the connection before the base's teardown, the reverse of SetUp.
        store.reset();
        WorkdirTest::TearDown();
    }
    // Optional so that a test can close the store and open it again on the same file halfway
    // through.
    std::optional<LibraryStore> store;
};

TEST_F(StoreTest, CreatesTheThreeTablesWithTheirColumnsInOrder) {
    PeerConnection peek("tonnelix.db");
    EXPECT_EQ(column_names("songs"), (std::vector<std::string>{"id", "title", "file_path"}));
    EXPECT_EQ(column_names("playlists"), (std::vector<std::string>{"id", "name"}));
    EXPECT_EQ(column_names("playlist_songs"), (std::vector<std::string>{"playlist_id", "song_id"}));
    EXPECT_EQ(peek.count("SELECT count(*) FROM pragma_foreign_key_list('playlist_songs')"), 2);
}

// Every commit survives a crash or a power cut: write-ahead log, synced in full, as the store's
// own connection is set.
TEST_F(StoreTest, TheOpenConnectionKeepsEachCommitDurably) {
    // The spy records only connections opened while it lives, so the store that SetUp opened has
    // to go and a new one be made after it.
    store.reset();
    test_support::ConnectionSpy spy;
    store.emplace("tonnelix.db");
    ASSERT_FALSE(spy.opened().empty());
    // Borrowed from the store, which still owns and closes it; valid only while that store is
    // open.
    sqlite3* own = spy.opened().front();
    EXPECT_EQ(test_support::ConnectionSpy::ask(own, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(test_support::ConnectionSpy::ask(own, "PRAGMA synchronous"), "2")
        << "synchronous=FULL";
}

TEST_F(StoreTest, ReopeningKeepsEveryRow) {
    store->add_song("Intro", "/music/Intro.mp3");
    store->add_playlist("Soirée");
    // From here on the rows can come only from the file, as nothing of the first store is left in
    // memory.
    store.reset();
    store.emplace("tonnelix.db");
    EXPECT_EQ(test_support::all_titles(*store), std::vector<std::string>{"Intro"});
    EXPECT_EQ(store->all_playlist_names(), std::vector<std::string>{"Soirée"});
}

TEST_F(StoreTest, TitlesAreUniqueCaseSensitivelyAndAConflictIsItsOwnError) {
    store->add_song("Rock", "/a/Rock.mp3");
    // The path differs, so the title alone causes the conflict. The path read back below shows
    // that the refused insert did not overwrite the first row.
    EXPECT_THROW(store->add_song("Rock", "/b/Rock.flac"), UniqueViolation);
    EXPECT_NO_THROW(store->add_song("rock", "/c/rock.wav"));
    EXPECT_EQ(test_support::all_titles(*store).size(), 2u);
    EXPECT_EQ(store->path_of_title("Rock"), "/a/Rock.mp3");
}

TEST_F(StoreTest, PlaylistNamesAreUniqueCaseSensitively) {
    store->add_playlist("Jazz");
    EXPECT_THROW(store->add_playlist("Jazz"), UniqueViolation);
    store->add_playlist("jazz");
    store->add_playlist("Blues");
    RowId blues = *store->playlist_id_of_name("Blues");
    EXPECT_THROW(store->rename_playlist("jazz", blues), UniqueViolation);
    EXPECT_TRUE(store->rename_playlist("Blues", blues));  // its own name is no conflict
    auto names = store->all_playlist_names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Blues", "Jazz", "jazz"}));
}

TEST_F(StoreTest, OtherFailuresAreNotReportedAsConflicts) {
    store->close();
    EXPECT_THROW(store->add_song("x", "y"), DatabaseError);
    EXPECT_THROW(test_support::all_titles(*store), DatabaseError);
}

TEST_F(StoreTest, IdentifiersAreNeverGivenOutTwice) {
    store->add_song("A", "/a");
    store->add_song("B", "/b");
    RowId b = *store->song_id_of_title("B");
    // Removing the newest row is the telling case. SQLite's plain row ids go on from the highest
    // one left: with A as 1 and B as 2, C would be given 2 again, where it must get 3.
    store->remove_song("B");
    store->add_song("C", "/c");
    EXPECT_GT(*store->song_id_of_title("C"), b);

    store->add_playlist("P");
    RowId p = *store->playlist_id_of_name("P");
    // This empties the table, after which plain row ids would start again from 1.
    store->delete_playlist(p);
    store->add_playlist("Q");
    EXPECT_GT(*store->playlist_id_of_name("Q"), p);
}

TEST_F(StoreTest, FirstRowReadsGiveNoValueWhenNothingMatches) {
    EXPECT_EQ(store->path_of_title("absent"), std::nullopt);
    EXPECT_EQ(store->song_id_of_title("absent"), std::nullopt);
    EXPECT_EQ(store->song_id_of_path("/absent"), std::nullopt);
    EXPECT_EQ(store->playlist_id_of_name("absent"), std::nullopt);
    // An empty title is a value like any other.
    store->add_song("", "/music/.mp3");
    EXPECT_EQ(store->path_of_title(""), "/music/.mp3");
}

TEST_F(StoreTest, MembershipIsInsertOrIgnore) {
    store->add_song("A", "/a");
    store->add_playlist("P");
    RowId song = *store->song_id_of_title("A");
    RowId playlist = *store->playlist_id_of_name("P");
    store->add_song_to_playlist(playlist, song);
    EXPECT_NO_THROW(store->add_song_to_playlist(playlist, song));
    EXPECT_EQ(PeerConnection("tonnelix.db").count("SELECT count(*) FROM playlist_songs"), 1);
    EXPECT_EQ(store->playlist_tracks(playlist).size(), 1u);
}

TEST_F(StoreTest, ADeletedSongKeepsItsMembershipsButLeavesThePlaylist) {
    store->add_song("A", "/a");
    store->add_song("B", "/b");
    store->add_playlist("P");
    RowId playlist = *store->playlist_id_of_name("P");
    store->add_song_to_playlist(playlist, *store->song_id_of_title("A"));
    store->add_song_to_playlist(playlist, *store->song_id_of_title("B"));

    store->remove_song("A");
    // The row that names the deleted song is still in the table; playlist_tracks leaves it out
    // because no song has that id now.
    EXPECT_EQ(PeerConnection("tonnelix.db").count("SELECT count(*) FROM playlist_songs"), 2);
    auto tracks = store->playlist_tracks(playlist);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].title, "B");
    EXPECT_EQ(tracks[0].file_path, "/b");

    // Imported again, the song is a new one: in no playlist.
    store->add_song("A", "/a");
    // The leftover membership names the old id, and the new A has another, so B is still the only
    // track.
    EXPECT_EQ(store->playlist_tracks(playlist).size(), 1u);
}

TEST_F(StoreTest, DeletingAPlaylistRemovesItsMembershipsInOneCommit) {
    store->add_song("A", "/a");
    store->add_playlist("P");
    store->add_playlist("Q");
    RowId p = *store->playlist_id_of_name("P");
    RowId q = *store->playlist_id_of_name("Q");
    RowId a = *store->song_id_of_title("A");
    store->add_song_to_playlist(p, a);
    store->add_song_to_playlist(q, a);

    PeerConnection peek("tonnelix.db");
    // data_version moves when another connection commits, and its values compare only within one
    // connection, so the same peek has to read it before and after.
    long long changes_before = peek.count("PRAGMA data_version");
    store->delete_playlist(p);
    // Another connection sees exactly one new commit, holding both deletions.
    EXPECT_EQ(peek.count("PRAGMA data_version"), changes_before + 1);
    EXPECT_EQ(peek.count("SELECT count(*) FROM playlists"), 1);
    EXPECT_EQ(
        peek.count("SELECT count(*) FROM playlist_songs WHERE playlist_id = " + std::to_string(p)),
        0);
    EXPECT_EQ(store->playlist_tracks(p).size(), 0u);
    // The same song was in both playlists, so this shows that the deletion goes by playlist and
    // not by song.
    EXPECT_EQ(store->playlist_tracks(q).size(), 1u);
}

TEST_F(StoreTest, ChangesOfUnknownRowsAreNoFailure) {
    EXPECT_NO_THROW(store->remove_song("absent"));
    // The result is the only sign that no row had this id, as nothing is thrown.
    EXPECT_FALSE(store->rename_playlist("X", 999));
    EXPECT_NO_THROW(store->delete_playlist(999));
    EXPECT_NO_THROW(store->remove_song_from_playlist(999, 999));
    EXPECT_TRUE(store->all_playlists().empty());
}

TEST_F(StoreTest, ValuesThatLookLikeSqlAreStoredVerbatim) {
    const std::vector<std::string> titles = {
        "Rock'n'Roll",   "\"quoted\"", "x'); DROP TABLE songs;--",
        "Été à l'ombre", "a%b_c",      "tab\there"};
    // The path carries the same awkward text, so both columns are tried.
    for (const auto& t : titles) store->add_song(t, "/music/" + t + ".mp3");
    std::vector<std::string> stored = test_support::all_titles(*store);
    std::vector<std::string> expected = titles;
    std::sort(stored.begin(), stored.end());  // the engine's order is its own
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(store->path_of_title("x'); DROP TABLE songs;--"),
              "/music/x'); DROP TABLE songs;--.mp3");
    // Taken as a LIKE pattern, a_b_c would match the stored a%b_c, since each underscore stands
    // for any one character.
    EXPECT_EQ(store->path_of_title("a_b_c"), std::nullopt);  // no pattern matching
}

TEST_F(StoreTest, ChangesElsewhereAreNoticed) {
    EXPECT_FALSE(store->take_foreign_commits());
    store->add_song("A", "/a");
    EXPECT_FALSE(store->take_foreign_commits());  // our own write
    ASSERT_EQ(PeerConnection("tonnelix.db")
                  .exec("INSERT INTO songs (title, file_path) VALUES ('B', '/b')"),
              "");
    EXPECT_TRUE(store->take_foreign_commits());
    // The call before took the notice with it, so one foreign commit is told once.
    EXPECT_FALSE(store->take_foreign_commits());
}

// Opens no store, so that each test can put its own file in place first.
class StoreOpeningTest : public WorkdirTest {};

TEST_F(StoreOpeningTest, AFileThatIsNotADatabaseIsRefusedAndLeftAsItWas) {
    const std::string bytes = "This is a letter, not a database.\n\x01\x02\x03";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the store opens it.
    std::ofstream("tonnelix.db", std::ios::binary) << bytes;
    EXPECT_THROW(LibraryStore("tonnelix.db"), DatabaseError);
    std::ifstream in("tonnelix.db", std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, bytes);
    EXPECT_FALSE(std::filesystem::exists("tonnelix.db-wal"));
}

TEST_F(StoreOpeningTest, ExistingTablesAreLeftAsTheyAre) {
    ASSERT_EQ(PeerConnection("tonnelix.db")
                  .exec("CREATE TABLE playlists (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT "
                        "UNIQUE, colour TEXT)"),
              "");
    LibraryStore store("tonnelix.db");
    // The added colour column tells the old table from one the store would have made itself.
    EXPECT_EQ(column_names("playlists"), (std::vector<std::string>{"id", "name", "colour"}));
}

}  // namespace
}  // namespace tonnelix
