#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <memory>
#include <optional>

#include "app/tonnelix_app.h"
#include "playback/audio_output.h"
#include "store/library_store.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/workdir.h"

namespace tonnelix::testing {

// A real TonnelixApp on a real main window, in the test's working directory, with dialogs answered
// by the test.
class AppTest : public WorkdirTest {
  protected:
    void SetUp() override {
        WorkdirTest::SetUp();
        store.emplace("tonnelix.db");
        audio.emplace();
    }

    void TearDown() override {
        app.reset();
        delete root.data();
        audio.reset();
        store.reset();
        WorkdirTest::TearDown();
    }

    // Builds the application; call after preparing the working directory.
    void start() {
        root = new MainWindow;
        app = std::make_unique<TonnelixApp>(root, *store, *audio, dialogs);
    }

    // Runs what is pending on the event loop, deferred deletions included.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::optional<LibraryStore> store;
    std::optional<AudioOutput> audio;
    ScriptedDialogs dialogs;
    QPointer<MainWindow> root;
    std::unique_ptr<TonnelixApp> app;
};

}  // namespace tonnelix::testing
