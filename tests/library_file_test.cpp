#include <gtest/gtest.h>

#include <QFileInfo>
#include <QListView>
#include <QPushButton>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support/app_fixture.h"
#include "support/library_boxes.h"
#include "support/list_rows.h"
#include "support/peer_connection.h"
#include "support/system.h"

namespace tonnelix {
namespace {

using namespace test_support;
namespace fs = std::filesystem;

// tonnelix.db is the user's file: while the program runs it may be deleted, or replaced by a
// backup. Whatever is put at the path is what the program then shows and writes to, and not one of
// its rows is lost.
class LibraryFileTest : public AppTest {
  public:  // the table of cases below drives the fixture
    void SetUp() override {
        AppTest::SetUp();
        store->add_song("Avant", "/m/Avant.mp3");
        start();
    }
    std::string at(const std::string& name) const { return path(name); }
    // A backup made by another program: `rows` songs, in a file of its own.
    void make_backup(const std::string& file, int rows) {
        PeerConnection backup(file);
        ASSERT_EQ(backup.exec("CREATE TABLE songs (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " title TEXT UNIQUE, file_path TEXT)"),
                  "");
        for (int i = 0; i < rows; ++i) {
            ASSERT_EQ(backup.exec("INSERT INTO songs (title, file_path) VALUES ('Sauvé " +
                                  std::to_string(i) + "', '/m/" + std::to_string(i) + ".mp3')"),
                      "");
        }
    }
    // What the file at the path holds, read by a connection of its own.
    QStringList titles_in_file() {
        return qstrings(PeerConnection(at("tonnelix.db")).column("SELECT title FROM songs"));
    }
    ShownMessage moved_box() {
        return error_box(QStringLiteral("La bibliothèque a été déplacée ou remplacée : %1")
                             .arg(QFileInfo(QStringLiteral("tonnelix.db")).absoluteFilePath()));
    }
    void import(const QString& file) {
        dialogs.file_answers.push_back({file});
        app->import_button->click();  // through the handler guard, as a click
    }
};

struct FileCase {
    const char* name;
    std::function<void(LibraryFileTest&)> change;  // what happens to the path meanwhile
    QStringList then;                              // what the file at the path then holds
};

// CTest lists the case by what it checks.
void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

const FileCase kFiles[] = {
    {"Deleted", [](LibraryFileTest& t) { fs::remove(t.at("tonnelix.db")); }, {}},
    {"ReplacedByABackup",
     [](LibraryFileTest& t) {
         t.make_backup(t.at("backup.db"), 50);
         fs::rename(t.at("backup.db"), t.at("tonnelix.db"));
     },
     [] {
         QStringList titles;
         for (int i = 0; i < 50; ++i) titles << QStringLiteral("Sauvé %1").arg(i);
         titles.sort();  // read through the title index
         return titles;
     }()},
};

class LibraryFileChangeTest : public LibraryFileTest,
                              public ::testing::WithParamInterface<FileCase> {};

TEST_P(LibraryFileChangeTest, TheWindowsActivationFollowsThePath) {
    GetParam().change(*this);
    emit root->activated();
    EXPECT_EQ(dialogs.messages, std::vector<ShownMessage>{moved_box()});
    QStringList then = GetParam().then;
    EXPECT_EQ(titles_in_file(), then);
    EXPECT_EQ(list_rows(app->library_listbox), then) << "the list is not the file's";
    // Later changes go to the file at the path, and nothing more is said.
    import(QStringLiteral("/m/Après.mp3"));
    then << QStringLiteral("Après");
    then.sort();  // the file's order: its title index
    EXPECT_EQ(titles_in_file(), then);
    EXPECT_EQ(list_rows(app->library_listbox), then);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    // And the file keeps them once the program has gone: no log of the old file shadows it.
    stop();
    EXPECT_EQ(titles_in_file(), then);
    EXPECT_EQ(PeerConnection(at("tonnelix.db")).text("PRAGMA integrity_check"), "ok");
}

TEST_P(LibraryFileChangeTest, AWriteFollowsThePathAndIsNotMadeInTheOldFile) {
    GetParam().change(*this);
    import(QStringLiteral("/m/Perdu.mp3"));  // refused: neither file gets it
    EXPECT_EQ(dialogs.messages, std::vector<ShownMessage>{moved_box()});
    EXPECT_EQ(titles_in_file(), GetParam().then);
    EXPECT_EQ(list_rows(app->library_listbox), GetParam().then);
    import(QStringLiteral("/m/Après.mp3"));
    QStringList then = GetParam().then + QStringList{"Après"};
    then.sort();
    EXPECT_EQ(titles_in_file(), then);
}

INSTANTIATE_TEST_SUITE_P(Changes, LibraryFileChangeTest, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Makes a file read-only for this process, root included, and writable again when it goes.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(std::string file)
        : file_(std::move(file)), made_(make_read_only_for_us(file_)) {}
    ~ReadOnlyFile() { writable_again(); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool made() const { return made_; }
    bool writable_again() {
        if (made_) made_ = !make_writable_again(file_);
        return !made_;
    }

  private:
    std::string file_;
    bool made_;
};

// A backup as the user restores it: a copy of a library in the rollback journal's mode, as a
// backup tool leaves one, or in the log's mode, as a copy of Tonnelix's own file is.
struct BackupCase {
    const char* name;
    bool wal;
};

void PrintTo(const BackupCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadOnlyBackupTest : public LibraryFileTest,
                           public ::testing::WithParamInterface<BackupCase> {};

// A backup restored from a read-only medium is shown, read-only; a change then gets the box with
// the system's reason, and once the file is writable again the next change is kept, without a
// restart.
TEST_P(ReadOnlyBackupTest, IsShownAndTheNextChangeIsKeptOnceItIsWritable) {
    make_backup(at("backup.db"), 3);
    if (GetParam().wal) {
        ASSERT_EQ(PeerConnection(at("backup.db")).text("PRAGMA journal_mode=WAL"), "wal");
    }
    fs::rename(at("backup.db"), at("tonnelix.db"));
    ReadOnlyFile read_only(at("tonnelix.db"));
    if (!read_only.made()) GTEST_SKIP() << "this file system cannot make a file read-only for us";
    emit root->activated();
    EXPECT_EQ(dialogs.messages, std::vector<ShownMessage>{moved_box()});
    const QStringList backup{"Sauvé 0", "Sauvé 1", "Sauvé 2"};
    EXPECT_EQ(list_rows(app->library_listbox), backup) << "the list is not the backup's";
    EXPECT_TRUE(store->read_only());

    dialogs.text_answers.push_back(QStringLiteral("Refusée"));
    app->create_playlist_button->click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    const QString refused = dialogs.messages[1].text;
    EXPECT_TRUE(refused.startsWith(kNotSaved + "le fichier est en lecture seule : "))
        << refused.toStdString();
    EXPECT_GT(refused.size(), (kNotSaved + "le fichier est en lecture seule : ").size())
        << "no reason from the system";
    // Nothing reached the file: it has no playlist table still.
    EXPECT_EQ(PeerConnection(at("tonnelix.db"))
                  .count("SELECT count(*) FROM sqlite_master WHERE name = 'playlists'"),
              0);

    ASSERT_TRUE(read_only.writable_again());
    dialogs.text_answers.push_back(QStringLiteral("Gardée"));
    app->create_playlist_button->click();
    EXPECT_EQ(dialogs.messages.size(), 2u) << dialogs.messages.back().text.toStdString();
    EXPECT_FALSE(store->read_only());
    EXPECT_EQ(PeerConnection(at("tonnelix.db")).column("SELECT name FROM playlists"),
              std::vector<std::string>{"Gardée"});
    import(QStringLiteral("/m/Après.mp3"));
    EXPECT_EQ(titles_in_file(), (QStringList{"Après", "Sauvé 0", "Sauvé 1", "Sauvé 2"}));
    EXPECT_EQ(list_rows(app->library_listbox), titles_in_file());
}

INSTANTIATE_TEST_SUITE_P(Backups, ReadOnlyBackupTest,
                         ::testing::Values(BackupCase{"RollbackJournal", false},
                                           BackupCase{"Log", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What cannot be opened at all (not a database) gets the read failure's box once, and is tried
// again at each activation; meanwhile every action says why, and none says "database closed".
TEST_F(LibraryFileTest, AFileThatCannotBeOpenedIsSaidOnceAndTriedAgainAtTheNextActivation) {
    {
        std::ofstream garbage(at("garbage.db"), std::ios::binary);
        garbage << std::string(4096, 'x');
    }
    fs::rename(at("garbage.db"), at("tonnelix.db"));
    emit root->activated();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QString not_read = dialogs.messages[0].text;
    EXPECT_TRUE(not_read.startsWith(kNotRead)) << not_read.toStdString();
    EXPECT_TRUE(list_rows(app->library_listbox).isEmpty()) << "the old titles are still shown";
    emit root->activated();  // still not a database: not said again
    EXPECT_EQ(dialogs.messages.size(), 1u);

    app->load_playlist_button->click();
    dialogs.text_answers.push_back(QStringLiteral("Nouvelle"));
    app->create_playlist_button->click();
    import(QStringLiteral("/m/Perdu.mp3"));
    ASSERT_EQ(dialogs.messages.size(), 4u);
    EXPECT_TRUE(dialogs.messages[1].text.startsWith(kNotRead))
        << dialogs.messages[1].text.toStdString();
    for (std::size_t i = 2; i < 4; ++i) {
        EXPECT_TRUE(dialogs.messages[i].text.startsWith(kNotSaved))
            << dialogs.messages[i].text.toStdString();
    }
    for (const ShownMessage& m : dialogs.messages) {
        EXPECT_FALSE(m.text.contains("database closed")) << m.text.toStdString();
    }

    make_backup(at("backup.db"), 2);
    fs::rename(at("backup.db"), at("tonnelix.db"));
    emit root->activated();
    EXPECT_EQ(dialogs.messages.size(), 4u) << dialogs.messages.back().text.toStdString();
    EXPECT_EQ(list_rows(app->library_listbox), (QStringList{"Sauvé 0", "Sauvé 1"}));
    import(QStringLiteral("/m/Après.mp3"));
    EXPECT_EQ(titles_in_file(), (QStringList{"Après", "Sauvé 0", "Sauvé 1"}));
}

}  // namespace
}  // namespace tonnelix
