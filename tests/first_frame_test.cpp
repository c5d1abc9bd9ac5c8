#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "ui/first_frame.h"

namespace tonnelix {
namespace {

// A window whose label counts its paints, as the first frame draws it.
struct CountedWindow {
    struct Label : QLabel {
        using QLabel::QLabel;
        int paints = 0;
        void paintEvent(QPaintEvent* event) override {
            ++paints;
            QLabel::paintEvent(event);
        }
    };
    CountedWindow() : label(new Label(QStringLiteral("Bienvenue"), &window)) {
        (new QVBoxLayout(&window))->addWidget(label);
    }
    QWidget window;
    Label* label;
};

// What waits for the first frame runs after it, once; what comes later runs at the next turn;
// what waited for a window that went never runs.
TEST(FirstFrameTest, WorkRunsOnceTheFirstFrameIsPainted) {
    CountedWindow shown;
    shown.window.show();
    int paints_seen = -1;
    int runs = 0;
    after_first_frame(&shown.window, [&] {
        ++runs;
        paints_seen = shown.label->paints;
    });
    EXPECT_EQ(runs, 0) << "ran before the loop turned";
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
    EXPECT_GT(paints_seen, 0) << "ran before the first frame was painted";
    QTest::qWait(50);
    EXPECT_EQ(runs, 1);

    int later = 0;
    after_first_frame(&shown.window, [&] { ++later; });
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return later == 1; }, 5000));

    auto gone = std::make_unique<CountedWindow>();
    gone->window.show();
    bool ran = false;
    after_first_frame(&gone->window, [&] { ran = true; });
    gone.reset();
    QTest::qWait(100);
    EXPECT_FALSE(ran);
}

// A window that is never exposed (started minimised, or on another desktop) still gets its work.
TEST(FirstFrameTest, AWindowNeverExposedGetsItsWorkAllTheSame) {
    CountedWindow hidden;
    hidden.window.winId();  // a window of the system's, never shown
    ASSERT_NE(hidden.window.windowHandle(), nullptr);
    bool ran = false;
    after_first_frame(&hidden.window, [&] { ran = true; });
    QTest::qWait(100);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 5000));
    EXPECT_EQ(hidden.label->paints, 0);
}

}  // namespace
}  // namespace tonnelix
