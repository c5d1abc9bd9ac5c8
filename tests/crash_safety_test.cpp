#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>
#include <QTest>

#include "support/peer_connection.h"
#include "support/workdir.h"

namespace tonnelix {
namespace {

using test_support::PeerConnection;
using test_support::WorkdirTest;

const char* const kSongs = "SELECT count(*) FROM songs";

class CrashSafetyTest : public WorkdirTest {};

TEST_F(CrashSafetyTest, AKillInTheMiddleOfAnImportLosesNoCommittedFile) {
    QProcess child;
    child.start(TONNELIX_IMPORT_CHILD, {QString::fromStdString(path("")), "2000"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForReadyRead(10000));  // "importing"

    // Counted by another connection just before the kill: every one of these commits returned.
    long long seen = 0;
    {
        PeerConnection reader(path("tonnelix.db"), /*read_only=*/true);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            seen = reader.count(kSongs);
            if (seen >= 300) break;
            QTest::qSleep(2);
        }
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
    child.waitForFinished();
    ASSERT_GE(seen, 300) << "the import never got going";
    ASSERT_LT(seen, 2000) << "the import ended before the kill; nothing was tested";

    PeerConnection after(path("tonnelix.db"), /*read_only=*/true);
    EXPECT_EQ(after.text("PRAGMA integrity_check"), "ok");
    EXPECT_GE(after.count(kSongs), seen);
    EXPECT_LT(after.count(kSongs), 2000);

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
