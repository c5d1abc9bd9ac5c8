#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/tonnelix_app.h"
#include "playback/audio_output.h"
#include "store/library_store.h"
#include "support/scripted_dialogs.h"

namespace tonnelix {

// A shown TonnelixApp in a scratch working directory with the real logo, its dialogs answered
// through the test interface.
struct Session {
    using Prepare = std::function<void()>;

    // `prepare` runs in the working directory before the program opens its database there.
    explicit Session(const Prepare& prepare = {}) {
        std::filesystem::current_path(dir.path().toStdString());
        if (prepare) prepare();
        // The real logo, as a user has it (and no diagnostic line in the benchmark's output).
        std::filesystem::create_directory("image");
        std::filesystem::copy_file(TONNELIX_SOURCE "/image/TONNELIX.png", "image/TONNELIX.png");
        store.emplace("tonnelix.db");
        audio.emplace();
        root = new MainWindow;
        app = std::make_unique<TonnelixApp>(root, *store, *audio, dialogs);
        root->show();
        (void)QTest::qWaitForWindowExposed(root);
        settle();
    }
    ~Session() {
        app.reset();
        delete root;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Lets the window lay out and paint what is pending.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    std::optional<LibraryStore> store;
    std::optional<AudioOutput> audio;
    testing::ScriptedDialogs dialogs;
    MainWindow* root = nullptr;
    std::unique_ptr<TonnelixApp> app;
};

}  // namespace tonnelix
