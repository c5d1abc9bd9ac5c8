#pragma once

#include "support/app_harness.h"
#include "support/qt_printers.h"
#include "support/workdir.h"

namespace tonnelix::test_support {

// A real TonnelixApp in the test's own working directory (see AppHarness).
class AppTest : public WorkdirTest, public AppHarness {
  protected:
    void SetUp() override {
        WorkdirTest::SetUp();
        open();
    }

    void TearDown() override {
        stop();
        WorkdirTest::TearDown();
    }
};

}  // namespace tonnelix::test_support
