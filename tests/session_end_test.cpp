// The session's end: Windows may end the process as soon as its message has been handled, so the
// close is done by then, never left to a later turn of the event loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/startup.h"
#include "os/end_request.h"
#include "support/app_fixture.h"
#include "support/system.h"

namespace tonnelix {
namespace {

namespace fs = std::filesystem;

struct SessionEndCase {
    const char* name;
    bool box_open;  // an error box is up, in a loop of its own, when the session ends
};

void PrintTo(const SessionEndCase& c, std::ostream* out) {
    *out << c.name;
}

class SessionEndTest : public test_support::AppTest,
                       public ::testing::WithParamInterface<SessionEndCase> {
  protected:
    void TearDown() override {
        ends.reset();
        AppTest::TearDown();
    }

    // True when the library is closed whole and the sound shut, as the message returns.
    void expect_closed(const char* when) {
        EXPECT_FALSE(store->is_open()) << when;
        EXPECT_FALSE(audio->is_open()) << when;
        EXPECT_FALSE(fs::exists("tonnelix.db-wal")) << when;
        EXPECT_FALSE(fs::exists("tonnelix.db-shm")) << when;
    }

    std::unique_ptr<os::EndRequests> ends;
};

TEST_P(SessionEndTest, TheCloseIsDoneBeforeTheMessageReturns) {
    add_silent_songs({"Alpha"}, 30, "Soir");
    start();
    root->show();
    ends = std::make_unique<os::EndRequests>(root);
    watch_end_requests(*ends, *app);
    app->play_song_by_title(QStringLiteral("Alpha"));
    settle();
    ASSERT_TRUE(app->player->playing());

    if (!GetParam().box_open) {
        ASSERT_TRUE(test_support::deliver_session_end());
        // No turn of the event loop since the message: whatever it left for later is not done.
        expect_closed("as the message returns");
    } else {
        bool delivered = false;
        dialogs.while_message_shown = [&](const test_support::ShownMessage&) {
            if (delivered) return;
            delivered = test_support::deliver_session_end();
            if (delivered) expect_closed("as the message returns, the box still up");
        };
        app->play_song(QString::fromStdString(path("absente.wav")), QStringLiteral("absente"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return delivered; }, 5000)) << "no box came";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.isNull(); }, 5000)) << "the window stays";
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionEndTest,
                         ::testing::Values(SessionEndCase{"Playing", false},
                                           SessionEndCase{"WithABoxUp", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tonnelix
