#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <memory>
#include <optional>

#include "app/tonnelix_app.h"
#include "playback/audio_output.h"
#include "playback/player.h"
#include "playback/player_screen.h"
#include "store/library_store.h"
#include "support/fake_sound_backend.h"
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

    // Puts the audio output on a FakeSoundBackend whose mixes and clock the test gives (see
    // sound_runs), in place of SDL's; before start().
    void use_fake_sound() {
        audio.reset();
        auto backend = std::make_unique<FakeSoundBackend>();
        fake_sound = backend.get();
        audio.emplace(std::move(backend), sound_clock.reader());
    }

    // On the fake sound: once the sound thread has woken the device for the track started last,
    // runs its mixes of silence and then plays `seconds` of the track; false when it never woke.
    bool sound_runs(double seconds) {
        if (!QTest::qWaitFor([&] { return audio->state() != DeviceState::resting; }, 2000)) {
            return false;
        }
        fake_sound->mix();
        fake_sound->mix();
        if (!QTest::qWaitFor([&] { return audio->state() == DeviceState::running; }, 2000)) {
            return false;
        }
        fake_sound->play_for(seconds);
        return true;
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
    ManualClock sound_clock;  // the fake sound's; before the output, whose thread reads it
    std::optional<AudioOutput> audio;
    FakeSoundBackend* fake_sound = nullptr;  // the output's, after use_fake_sound()
    ScriptedDialogs dialogs;
    QPointer<MainWindow> root;
    std::unique_ptr<TonnelixApp> app;
};

}  // namespace tonnelix::test_support
