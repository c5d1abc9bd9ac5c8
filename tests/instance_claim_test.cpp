// One Tonnelix per library: the claim on it, and the hand-over a later start makes to its holder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QUuid>
#include <algorithm>
#include <future>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "os/instance_claim.h"
#include "desktop/commands.h"
#include "support/app_fixture.h"
#include "support/system.h"

namespace tonnelix {
namespace {

// A key no other test, and no program, uses.
QString fresh_key() {
    return QStringLiteral("/nowhere/%1/tonnelix.db").arg(QUuid::createUuid().toString());
}

// Hands `line` over from a thread of its own, as another process would: the holder answers from
// this thread's event loop, which the test keeps turning.
std::future<bool> hand_over_later(const QString& key, const QByteArray& line, int wait_ms = 5000) {
    return std::async(std::launch::async, [key, line, wait_ms] {
        return os::hand_to_claim_holder(key, line, wait_ms);
    });
}

bool wait_for(std::future<bool>& answer) {
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        10000));
    return answer.get();
}

TEST(InstanceClaimTest, OneHolderPerLibraryUntilItLetsGo) {
    const QString key = fresh_key();
    std::unique_ptr<os::InstanceClaim> first = os::InstanceClaim::take(key);
    ASSERT_TRUE(first);
    EXPECT_FALSE(os::InstanceClaim::take(key)) << "a second holder of the same library";
    EXPECT_FALSE(test_support::could_serve_beside(first->channel().toStdString()))
        << "another server could listen on the holder's channel";
    // Another library runs beside it.
    EXPECT_TRUE(os::InstanceClaim::take(fresh_key()));
    first.reset();
    EXPECT_TRUE(os::InstanceClaim::take(key)) << "the claim outlived its holder";
}

TEST(InstanceClaimTest, WithNoHolderNothingIsHandedOver) {
    std::future<bool> answer = hand_over_later(fresh_key(), "raise");
    EXPECT_FALSE(wait_for(answer));
}

TEST(InstanceClaimTest, StartsAtOnceEachHandTheirLineToTheOneHolder) {
    const QString key = fresh_key();
    std::unique_ptr<os::InstanceClaim> claim = os::InstanceClaim::take(key);
    ASSERT_TRUE(claim);
    std::vector<QByteArray> received;
    QObject::connect(claim.get(), &os::InstanceClaim::received,
                     [&](const QByteArray& line) { received.push_back(line); });
    const std::vector<QByteArray> lines{"open a", "open b%20c", "raise"};
    std::vector<std::future<bool>> answers;
    for (const QByteArray& line : lines) answers.push_back(hand_over_later(key, line));
    for (std::future<bool>& answer : answers) EXPECT_TRUE(wait_for(answer));
    std::vector<QByteArray> sorted = received;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<QByteArray>{"open a", "open b%20c", "raise"}));
}

// A peer that sends more than any line, or says nothing, is dropped; the next is heard.
TEST(InstanceClaimTest, APeerThatMisbehavesIsDroppedAndTheNextIsHeard) {
    const QString key = fresh_key();
    std::unique_ptr<os::InstanceClaim> claim = os::InstanceClaim::take(key);
    ASSERT_TRUE(claim);
    std::vector<QByteArray> received;
    QObject::connect(claim.get(), &os::InstanceClaim::received,
                     [&](const QByteArray& line) { received.push_back(line); });
    std::future<bool> too_long = hand_over_later(key, QByteArray(100 * 1024, 'x'), 3000);
    EXPECT_FALSE(wait_for(too_long));
    std::future<bool> next = hand_over_later(key, "raise");
    EXPECT_TRUE(wait_for(next));
    EXPECT_EQ(received, std::vector<QByteArray>{"raise"});
}

class RaiseTest : public test_support::AppTest {};

// A file handed over while the window is minimised brings it back, not only to the front.
TEST_F(RaiseTest, TheRaiseUnminimisesTheWindow) {
    start();
    root->showMinimized();
    ASSERT_TRUE(root->windowState() & Qt::WindowMinimized);
    media_commands_for(*app).raise();
    EXPECT_FALSE(root->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(root->isVisible());
}

}  // namespace
}  // namespace tonnelix
