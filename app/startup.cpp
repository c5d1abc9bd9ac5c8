#include "app/startup.h"

#include <cstdio>
#include <memory>
#include <optional>

#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

#include "app/command_line.h"
#include "app/desktop_link.h"
#include "app/guarded_application.h"
#include "app/hand_over.h"
#include "app/logo.h"
#include "app/tonnelix_app.h"
#include "library/titles.h"
#include "os/end_request.h"
#include "playback/audio_output.h"
#include "playback/open_argument.h"
#include "playback/player.h"
#include "store/library_store.h"
#include "ui/diagnostics.h"
#include "ui/dialogs.h"
#include "ui/guard.h"

namespace tonnelix {

namespace {

// Plays the file that an argument of the command line names, as the media controls' OpenUri
// does: on the player screen, not added to the library; anything else gets the error box, and
// what plays goes on. The file is looked at on the sound thread, never on the event loop.
void open_argument(TonnelixApp& app, const QString& argument) {
    const auto refuse = [&app, argument] {
        app.dialogs.error(app.root,
                          QStringLiteral("Impossible de lire ce fichier : %1").arg(argument));
    };
    const std::optional<QString> file = audio_file_named(argument, /*paths_too=*/true);
    if (!file) {
        refuse();
        return;
    }
    app.player->look_up(*file, [&app, refuse, file = *file](std::optional<QString> why) {
        // A box or an import may have begun meanwhile: this waits for it, as the hand-over does.
        app.busy.when_idle([&app, refuse, file, why] {
            guarded("open_files", [&] {
                if (app.closing()) return;
                if (why) {
                    write_diagnostic("Impossible de lire ce fichier : ",
                                     (file + QStringLiteral(" : ") + *why).toStdString());
                    refuse();
                    return;
                }
                app.play_song(file, title_from_path(file));
            });
        });
    });
}

// What the program does with its files once its window is up: the first is played, the others
// are ignored with one diagnostic line.
void open_files(TonnelixApp& app, const QStringList& files) {
    if (files.isEmpty()) return;
    if (files.size() > 1) {
        write_diagnostic("Fichiers ignorés, seul le premier est lu : ",
                         files.mid(1).join(QStringLiteral(" ")).toStdString());
    }
    open_argument(app, files.first());
}

}  // namespace

int report_start_failure(Dialogs& dialogs, const char* step, const std::exception& e) {
    // Started from the desktop's menu there is no terminal: the box is all the user sees. A
    // platform with no screen (offscreen, minimal) has nobody to show it to, and would wait for
    // an answer that never comes.
    const QString platform = QGuiApplication::platformName();
    if (platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal")) {
        dialogs.error(nullptr, QStringLiteral("Tonnelix ne peut pas démarrer : %1 : %2")
                                   .arg(QString::fromUtf8(step), QString::fromUtf8(e.what())));
    }
    std::fprintf(stderr, "tonnelix: %s : %s\n", step, e.what());
    return 1;
}

MediaCommands media_commands_for(TonnelixApp& app) {
    return {
        [&app] { app.on_close(); },
        [&app] {
            if (!app.root) return;
            app.root->show();
            app.root->raise();
            app.root->activateWindow();
        },
        [&app](const QString& file_path) {
            if (!app.closing()) app.play_song(file_path, title_from_path(file_path));
        },
        // Kept, the last one alone, until no box or import runs: it may open a box itself.
        [&app, waiting = std::make_shared<std::optional<QString>>()](const QString& argument) {
            const bool already = waiting->has_value();
            *waiting = argument;
            if (already) return;
            app.busy.when_idle([&app, waiting] {
                const QString last = **waiting;
                waiting->reset();
                if (!app.closing()) open_argument(app, last);
            });
        },
        [&app] { return app.busy.active(); },
    };
}

int run_tonnelix(int argc, char** argv) {
    const CommandLine line = read_command_line(argc, argv);
    switch (line.request) {
        case CommandLine::Request::help:
            std::printf("%s\n", usage_text().toLocal8Bit().constData());
            return 0;
        case CommandLine::Request::version:
            std::printf("tonnelix %s\n", TONNELIX_VERSION);
            return 0;
        case CommandLine::Request::unknown_option:
            std::fprintf(stderr, "tonnelix : option inconnue : %s\n%s\n",
                         line.unknown.toLocal8Bit().constData(),
                         usage_text().toLocal8Bit().constData());
            return 2;
        case CommandLine::Request::run:
            break;
    }

    GuardedApplication qt(argc, argv);
    if (!line.files.isEmpty()) {
        // A Tonnelix already running plays it: this one opens no window and leaves the library
        // alone. It runs elsewhere, so a path is made absolute here.
        const QString& first = line.files.first();
        const QString handed = looks_like_uri(first) ? first : QFileInfo(first).absoluteFilePath();
        if (hand_to_running_tonnelix(handed)) return 0;
    }
    // The logo decodes on a worker while the library opens and the widgets before it are built.
    // Not before the application exists: Qt's image plugins must not be looked up while it is
    // being made.
    prefetch_logo(QString::fromLatin1(kLogoPath));

    // The window's class matches the installed launcher, so the desktop groups them (its boxes
    // too).
    QGuiApplication::setDesktopFileName(QStringLiteral("tonnelix"));
    QtDialogs dialogs;
    std::optional<LibraryStore> store;
    try {
        store.emplace("tonnelix.db");
    } catch (const std::exception& e) {
        return report_start_failure(dialogs, "impossible d'ouvrir la base tonnelix.db", e);
    }
    std::optional<AudioOutput> audio;
    try {
        audio.emplace();
    } catch (const std::exception& e) {
        return report_start_failure(dialogs, "impossible d'ouvrir la sortie audio", e);
    }

    QPointer<MainWindow> root = new MainWindow;
    std::unique_ptr<TonnelixApp> app;
    try {
        app = std::make_unique<TonnelixApp>(root, *store, *audio, dialogs);
    } catch (const std::exception& e) {
        delete root;
        return report_start_failure(dialogs, "échec du démarrage", e);
    }
    root->show();
    // The session's end and a window manager's close that a box would hide from the toolkit take
    // the close handler's road too.
    std::unique_ptr<os::EndRequests> ends;
    try {
        ends = std::make_unique<os::EndRequests>(root);
        QObject::connect(ends.get(), &os::EndRequests::requested, root,
                         handler("on_close", [&] { app->on_close(); }));
    } catch (const std::exception& e) {
        write_diagnostic("Fin de session non surveillée : ", e.what());
    }
    // Once the window is up, so the bus never delays it.
    std::unique_ptr<QObject> media;
    QTimer::singleShot(0, root, [&] {
        media = link_to_desktop(*app);
        guarded("open_files", [&] { open_files(*app, line.files); });
    });
    int status = qt.exec();
    delete root;  // already gone after a close request; here for any other way out of the loop
    return status;
}

}  // namespace tonnelix
