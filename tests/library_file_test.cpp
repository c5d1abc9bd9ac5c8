#include <gtest/gtest.h>

#include <QFileInfo>
#include <QListView>
#include <QPushButton>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "support/app_fixture.h"
#include "support/list_rows.h"
#include "support/peer_connection.h"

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

}  // namespace
}  // namespace tonnelix
