#pragma once

#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <functional>

#include "support/app_harness.h"

namespace tonnelix {

// A shown TonnelixApp in a scratch working directory with the real logo, its dialogs answered
// through the test interface.
struct Session : test_support::AppHarness {
    using Prepare = std::function<void()>;

    // `prepare` runs in the working directory before the program opens its database there.
    explicit Session(const Prepare& prepare = {}) {
        std::filesystem::current_path(dir.path().toStdString());
        if (prepare) prepare();
        // The real logo, as a user has it (and no diagnostic line in the benchmark's output).
        std::filesystem::create_directory("image");
        std::filesystem::copy_file(TONNELIX_SOURCE "/image/TONNELIX.png", "image/TONNELIX.png");
        open();
        start();
        root->show();
        (void)QTest::qWaitForWindowExposed(root);
        settle();
    }
    ~Session() { stop(); }  // while the working directory is still there
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QTemporaryDir dir;
};

}  // namespace tonnelix
