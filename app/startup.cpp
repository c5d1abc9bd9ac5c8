#include "app/startup.h"

#include <cstdio>
#include <memory>
#include <optional>

#include <QDBusConnection>
#include <QTimer>

#include "app/guarded_application.h"
#include "app/logo.h"
#include "app/tonnelix_app.h"
#include "library/titles.h"
#include "playback/audio_output.h"
#include "playback/media_controls.h"
#include "store/library_store.h"
#include "ui/diagnostics.h"
#include "ui/dialogs.h"

namespace tonnelix {

namespace {

// The desktop's media controls for the running program; without a session bus, one diagnostic
// line and none.
std::unique_ptr<MediaControls> start_media_controls(TonnelixApp& app) {
    MediaCommands commands{
        [&app] { app.on_close(); },
        [&app] {
            if (!app.root) return;
            app.root->show();
            app.root->raise();
            app.root->activateWindow();
        },
        [&app](const QString& file_path) { app.play_song(file_path, title_from_path(file_path)); },
    };
    auto media = std::make_unique<MediaControls>(*app.player, std::move(commands));
    try {
        media->register_on(QDBusConnection::sessionBus());
    } catch (const std::exception& e) {
        write_diagnostic("Commandes multimédias indisponibles : ", e.what());
        return nullptr;
    }
    return media;
}

int fail_start(const char* step, const std::exception& e) {
    std::fprintf(stderr, "tonnelix: %s : %s\n", step, e.what());
    return 1;
}

}  // namespace

int run_tonnelix(int argc, char** argv) {
    std::optional<LibraryStore> store;
    try {
        store.emplace("tonnelix.db");
    } catch (const std::exception& e) {
        return fail_start("impossible d'ouvrir la base tonnelix.db", e);
    }
    std::optional<AudioOutput> audio;
    try {
        audio.emplace();
    } catch (const std::exception& e) {
        return fail_start("impossible d'ouvrir la sortie audio", e);
    }

    GuardedApplication qt(argc, argv);
    // The logo decodes on a worker while the widgets before it are built. Not before the
    // application exists: Qt's image plugins must not be looked up while it is being made.
    prefetch_logo(QString::fromLatin1(kLogoPath));
    // The window's class matches the installed launcher, so the desktop groups them.
    QGuiApplication::setDesktopFileName(QStringLiteral("tonnelix"));
    QtDialogs dialogs;
    QPointer<MainWindow> root = new MainWindow;
    std::unique_ptr<TonnelixApp> app;
    try {
        app = std::make_unique<TonnelixApp>(root, *store, *audio, dialogs);
    } catch (const std::exception& e) {
        delete root;
        return fail_start("échec du démarrage", e);
    }
    root->show();
    // Once the window is up, so the bus never delays it.
    std::unique_ptr<MediaControls> media;
    QTimer::singleShot(0, root, [&] { media = start_media_controls(*app); });
    int status = qt.exec();
    delete root;  // already gone after a close request; here for any other way out of the loop
    return status;
}

}  // namespace tonnelix
