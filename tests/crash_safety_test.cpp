#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <QProcess>
#include <QTest>

#include "support/workdir.h"

namespace tonnelix {
namespace {

using testing::WorkdirTest;

// A connection of the test's own, beside the program's.
struct Reader {
    explicit Reader(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Reader() { sqlite3_close(db); }
    std::string text(const char* sql) const {
        sqlite3_stmt* stmt = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0)) {
            out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
        return out;
    }
    long long songs() const {
        std::string n = text("SELECT count(*) FROM songs");
        return n.empty() ? -1 : std::stoll(n);
    }
    sqlite3* db = nullptr;
};

class CrashSafetyTest : public WorkdirTest {};

TEST_F(CrashSafetyTest, AKillInTheMiddleOfAnImportLosesNoCommittedFile) {
    QProcess child;
    child.start(TONNELIX_IMPORT_CHILD, {QString::fromStdString(path("")), "2000"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForReadyRead(10000));  // "importing"

    // Counted by another connection just before the kill: every one of these commits returned.
    long long seen = 0;
    {
        Reader reader(path("tonnelix.db"));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            seen = reader.songs();
            if (seen >= 300) break;
            QTest::qSleep(2);
        }
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
    child.waitForFinished();
    ASSERT_GE(seen, 300) << "the import never got going";
    ASSERT_LT(seen, 2000) << "the import ended before the kill; nothing was tested";

    Reader after(path("tonnelix.db"));
    EXPECT_EQ(after.text("PRAGMA integrity_check"), "ok");
    EXPECT_GE(after.songs(), seen);
    EXPECT_LT(after.songs(), 2000);

    // The program starts again on that file: its window is built (the logo line tells).
    QProcess again;
    again.setWorkingDirectory(QString::fromStdString(path("")));
    again.start(TONNELIX_BINARY, {});
    ASSERT_TRUE(again.waitForReadyRead(10000));
    EXPECT_TRUE(again.readAllStandardOutput().startsWith("Erreur lors du chargement de l'image"));
    EXPECT_EQ(again.state(), QProcess::Running);
    again.terminate();
    again.waitForFinished();
}

}  // namespace
}  // namespace tonnelix
