#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/peer_connection.h"
#include "support/workdir.h"

namespace tonnelix {
namespace {

using test_support::PeerConnection;
using test_support::WorkdirTest;

const char* const kSongs = "SELECT count(*) FROM songs";

class CrashSafetyTest : public WorkdirTest {};

// The songs a connection of the test's own counts in `file` once there are at least `wanted`,
// or after 20 s; every one counted was committed.
long long songs_once_at_least(const std::string& file, long long wanted) {
    PeerConnection reader(file, /*read_only=*/true);
    QElapsedTimer clock;
    clock.start();
    long long seen = reader.count(kSongs);
    while (seen < wanted && clock.elapsed() < 20000) {
        QTest::qSleep(1);
        seen = reader.count(kSongs);
    }
    return seen;
}

// The real program starts on the library left in `dir`: its window is built (the logo line
// tells).
void expect_program_starts_in(const std::string& dir) {
    QProcess again;
    again.setWorkingDirectory(QString::fromStdString(dir));
    again.start(TONNELIX_BINARY, {});
    ASSERT_TRUE(again.waitForReadyRead(10000));
    EXPECT_TRUE(again.readAllStandardOutput().startsWith("Erreur lors du chargement de l'image"));
    EXPECT_EQ(again.state(), QProcess::Running);
    again.terminate();
    again.waitForFinished();
}

TEST_F(CrashSafetyTest, AKillInTheMiddleOfAnImportLosesNoCommittedFile) {
    QProcess child;
    // Far more songs than the import can commit before the kill, however slow the machine makes
    // the reader below: the kill always lands in the middle of it.
    constexpr long long kSongsAsked = 200000;
    child.start(TONNELIX_IMPORT_CHILD,
                {QString::fromStdString(path("")), QString::number(kSongsAsked)},
                QIODevice::ReadWrite | QIODevice::Text);  // CR LF on Windows
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForReadyRead(10000));  // "importing"

    // Counted by another connection just before the kill: every one of these commits returned.
    const long long seen = songs_once_at_least(path("tonnelix.db"), 300);
    ASSERT_EQ(child.state(), QProcess::Running);
    child.kill();  // SIGKILL, or TerminateProcess: nothing of the child runs after it
    child.waitForFinished();
    ASSERT_GE(seen, 300) << "the import never got going";
    ASSERT_LT(seen, kSongsAsked) << "the import ended before the kill; nothing was tested";

    PeerConnection after(path("tonnelix.db"), /*read_only=*/true);
    EXPECT_EQ(after.text("PRAGMA integrity_check"), "ok");
    EXPECT_GE(after.count(kSongs), seen);
    EXPECT_LT(after.count(kSongs), kSongsAsked);

    expect_program_starts_in(path(""));
}

TEST_F(CrashSafetyTest, AKillDuringADropLeavesWholeBatchesInWalkOrder) {
    // 200 folders of 100 files: the walk's order is the order of these names.
    std::vector<std::string> walk_order;
    for (int folder = 0; folder < 200; ++folder) {
        char dir[16];
        std::snprintf(dir, sizeof dir, "a%03d", folder);
        std::filesystem::create_directories(path("arbre/") + dir);
        for (int file = 0; file < 100; ++file) {
            char name[32];
            std::snprintf(name, sizeof name, "%s f%03d", dir, file);
            std::ofstream(path("arbre/") + dir + "/" + name + ".mp3") << "x";
            walk_order.emplace_back(name);
        }
    }
    QProcess child;
    child.start(
        TONNELIX_IMPORT_CHILD,
        {QString::fromStdString(path("")), "0", "drop", QString::fromStdString(path("arbre"))},
        QIODevice::ReadWrite | QIODevice::Text);
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForReadyRead(10000));  // "importing"
    const long long seen = songs_once_at_least(path("tonnelix.db"), 1);
    ASSERT_EQ(child.state(), QProcess::Running);
    child.kill();
    child.waitForFinished();
    ASSERT_GT(seen, 0) << "the drop never got going";

    PeerConnection after(path("tonnelix.db"), /*read_only=*/true);
    EXPECT_EQ(after.text("PRAGMA integrity_check"), "ok");
    const std::vector<std::string> stored = after.column("SELECT title FROM songs ORDER BY id");
    ASSERT_LT(stored.size(), walk_order.size()) << "the drop ended before the kill";
    // The first files of the walk, with no gap: nothing half-written.
    EXPECT_EQ(stored,
              std::vector<std::string>(walk_order.begin(), walk_order.begin() + stored.size()));
    // And a whole number of the walk's batches: each batch is announced as it begins, so the
    // count is where one of them ends, the one in flight at the kill included or not.
    std::vector<long long> batch_ends{0};
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("batch-begins ")) batch_ends.push_back(line.mid(13).toLongLong());
    }
    const auto count = static_cast<long long>(stored.size());
    EXPECT_TRUE(std::find(batch_ends.begin(), batch_ends.end(), count) != batch_ends.end())
        << count << " songs is no batch's end; the batches ended at "
        << ::testing::PrintToString(batch_ends);

    expect_program_starts_in(path(""));
}

}  // namespace
}  // namespace tonnelix
