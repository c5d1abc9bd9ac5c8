#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <memory>
#include <optional>

#include "app/tonnelix_app.h"
#include "playback/audio_output.h"
#include "playback/player.h"
#include "store/library_store.h"
#include "support/scripted_dialogs.h"

namespace tonnelix::test_support {

// A real TonnelixApp on a real main window, with the real store and audio output in the current
// working directory and its dialogs answered by the caller. Tests and benchmarks both build on it.
class AppHarness {
  public:
    ~AppHarness() { stop(); }

    // Opens the library and the audio output in the current working directory.
    void open() {
        store.emplace("tonnelix.db");
        audio.emplace();
    }

    // Builds the application on a new main window; call after preparing the working directory.
    void start() {
        root = new MainWindow;
        app = std::make_unique<TonnelixApp>(root, *store, *audio, dialogs);
    }

    // Takes everything down in the reverse order, the window with every window opened from it.
    void stop() {
        app.reset();
        delete root.data();
        audio.reset();
        store.reset();
    }

    // Runs what is pending on the event loop: posted events, paints, deferred deletions.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::optional<LibraryStore> store;
    std::optional<AudioOutput> audio;
    ScriptedDialogs dialogs;
    QPointer<MainWindow> root;
    std::unique_ptr<TonnelixApp> app;
};

}  // namespace tonnelix::test_support
