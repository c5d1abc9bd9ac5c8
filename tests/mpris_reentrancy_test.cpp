#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/startup.h"
#include "desktop/media_controls.h"
#include "desktop/mpris_player_adaptor.h"
#include "support/app_fixture.h"
#include "support/system.h"

namespace tonnelix {
namespace {

using namespace test_support;

// The dialogs run event loops of their own, as the toolkit's do: the bus calls queued while a box
// is up run inside the handler that opened it.
class MprisReentrancyTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        start();
    }
};

// Any program on the session bus may call OpenUri as often as it likes: a file that will not play
// gets one box, and the calls that come while it is up are refused, never run inside it.
TEST_F(MprisReentrancyTest, AFloodOfOpenUriForAnUnplayableFileOpensOneBoxAtATime) {
    MediaControls controls(*app->commands);
    auto* adaptor = controls.findChild<MprisPlayerAdaptor*>();
    ASSERT_NE(adaptor, nullptr);
    const QString uri = QUrl::fromLocalFile(QString::fromStdString(fixture("text.mp3"))).toString();
    dialogs.nested_loop_ms = 50;
    int calls = 0;
    for (int i = 0; i < 5000; ++i) {
        QTimer::singleShot(0, &controls, [&] {
            ++calls;
            adaptor->OpenUri(uri);
        });
    }
    // From here on the flood is queued, as it would be on the bus: what follows is what it costs.
    const std::size_t before = resident_bytes();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 5000; }, 60000));
    // The refusal comes back from the sound thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.empty(); }, 5000));
    for (int i = 0; i < 10; ++i) settle();
    EXPECT_EQ(calls, 5000);
    EXPECT_GE(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.most_open_at_once, 1) << "boxes stacked inside boxes";
#ifndef __SANITIZE_ADDRESS__  // its quarantine keeps what was freed resident
    EXPECT_LE(resident_bytes(), before + 5 * 1024 * 1024);
#endif
    EXPECT_TRUE(root);  // alive
}

}  // namespace
}  // namespace tonnelix
