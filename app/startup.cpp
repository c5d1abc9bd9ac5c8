#include "app/startup.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <stdexcept>

#include "app/command_line.h"
#include "app/guarded_application.h"
#include "app/logo.h"
#include "app/tonnelix_app.h"
#include "desktop/hand_over.h"
#include "desktop/media_keys.h"
#include "desktop/media_link.h"
#include "desktop/open_argument.h"
#include "desktop/session_end.h"
#include "desktop/single_instance.h"
#include "desktop/window_frames.h"
#include "library/titles.h"
#include "os/end_request.h"
#include "os/instance_claim.h"
#include "os/library_folder.h"
#include "os/paths.h"
#include "os/standard_streams.h"
#include "os/taskbar.h"
#include "playback/audio_output.h"
#include "playback/player.h"
#include "store/library_store.h"
#include "ui/diagnostics.h"
#include "ui/dialogs.h"
#include "ui/first_frame.h"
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

// Moves into the user's library folder, made when missing. The files named relative to the
// folder the program was started in still name the same files afterwards.
void enter_user_library(QStringList& files) {
    for (QString& file : files) {
        if (!looks_like_uri(file)) file = QFileInfo(file).absoluteFilePath();
    }
    const std::filesystem::path folder = os::user_library_folder();
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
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

bool load_toolkit_french() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QStringList folders{
        QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& folder : folders) {
        if (translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                             QStringLiteral("_"), folder)) {
            return QCoreApplication::installTranslator(translator);
        }
    }
    delete translator;
    return false;
}

void watch_end_requests(os::EndRequests& ends, TonnelixApp& app) {
    hear_end_requests(
        ends, app.root, [&app] { app.on_close(); }, [&app] { close_for_session_end(app); });
}

void close_for_session_end(TonnelixApp& app) {
    app.on_close();
    if (!app.store.is_open()) return;
    // A handler runs a loop of its own, and the close waits for it: not this time.
    app.audio.shut_down();
    app.songs.forget();
    app.store.close();
}

MediaCommands media_commands_for(TonnelixApp& app) {
    return {
        [&app] { app.on_close(); },
        [&app] {
            if (!app.root) return;
            app.root->setWindowState(app.root->windowState() & ~Qt::WindowMinimized);
            app.root->show();
            app.root->raise();
            app.root->activateWindow();
        },
        [&app](const QString& file_path) {
            if (!app.closing()) app.play_song(file_path, title_from_path(file_path));
        },
        // Run once no box or import runs (the command table keeps the last one alone till then).
        [&app](const QString& argument) {
            if (!app.closing()) open_argument(app, argument);
        },
    };
}

int run_tonnelix(int argc, char** argv) {
    CommandLine line = read_command_line(argc, argv);
    if (line.request != CommandLine::Request::run) os::answer_on_starting_console();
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
        case CommandLine::Request::name_shortcut:
            if (const std::optional<std::string> why =
                    os::name_shortcut_for_taskbar(os::path_of(line.shortcut.toStdString()))) {
                std::fprintf(stderr, "tonnelix : raccourci %s : %s\n",
                             line.shortcut.toLocal8Bit().constData(), why->c_str());
                return 1;
            }
            return 0;
        case CommandLine::Request::run:
            break;
    }
    // Before any window: the taskbar groups them with the Start menu's shortcut.
    os::name_process_for_taskbar();

    GuardedApplication qt(argc, argv);
    if (!load_toolkit_french()) {
        write_diagnostic("Traduction de Qt introuvable : ", "qtbase_fr.qm");
    }
    QtDialogs dialogs;
    if (line.user_library) {
        // The desktop's starts (the menu's shortcut, "Open with", a pinned button) all reach the
        // one library, whatever folder they start in.
        try {
            enter_user_library(line.files);
        } catch (const std::exception& e) {
            return report_start_failure(dialogs, "dossier de la bibliothèque inaccessible", e);
        }
    }
    QString handed;
    if (!line.files.isEmpty()) {
        // A Tonnelix already running plays it: this one opens no window and leaves the library
        // alone. It runs elsewhere, so a path is made absolute here.
        const QString& first = line.files.first();
        handed = looks_like_uri(first) ? first : QFileInfo(first).absoluteFilePath();
        if (hand_to_running_tonnelix(handed)) return 0;
    }
    // One Tonnelix per library, taken before the library opens: of the starts "Open with" makes
    // for several files at once, one opens it and the others hand their file to it; a plain
    // second start brings its window to the front.
    std::unique_ptr<os::InstanceClaim> claim;
    try {
        claim = claim_library_or_hand_over(handed);
    } catch (const std::exception& e) {
        return report_start_failure(dialogs, "bibliothèque tonnelix.db indisponible", e);
    }
    if (!claim) return 0;
    // Started from the desktop, a window program's lines would go nowhere: the library's folder
    // keeps them, the last two hundred kilobytes or so.
    os::log_when_unseen("tonnelix.log", 256 * 1024);
    // Kept until the window is up and this start's own file is opened, then done in their order.
    auto* handed_starts = new HandedStarts(*claim);
    // The logo decodes on a worker while the library opens and the widgets before it are built.
    // Not before the application exists: Qt's image plugins must not be looked up while it is
    // being made.
    prefetch_logo(QString::fromLatin1(kLogoPath));

    // The window's class matches the installed launcher, so the desktop groups them (its boxes
    // too).
    QGuiApplication::setDesktopFileName(QStringLiteral("tonnelix"));
    std::optional<LibraryStore> store;
    try {
        store.emplace("tonnelix.db");
    } catch (const std::exception& e) {
        return report_start_failure(dialogs, "impossible d'ouvrir la base tonnelix.db", e);
    }
    // The output answers before any window is made: a start with no output shows the box alone.
    std::optional<AudioOutput> audio;
    try {
        audio.emplace();
    } catch (const std::exception& e) {
        return report_start_failure(dialogs, "impossible d'ouvrir la sortie audio", e);
    }

    QPointer<MainWindow> root = new MainWindow;
    std::unique_ptr<TonnelixApp> app;
    try {
        app = std::make_unique<TonnelixApp>(root, *store, *audio, dialogs,
                                            /*first_frame_first=*/true);
    } catch (const std::exception& e) {
        delete root;
        return report_start_failure(dialogs, "échec du démarrage", e);
    }
    os::name_window_for_taskbar(root);
    root->show();
    app->wait_for_first_frame();
    // The session's end and a window manager's close that a box would hide from the toolkit take
    // the close handler's road too.
    const std::unique_ptr<os::EndRequests> ends = watch_session_end(
        root, [&app] { app->on_close(); }, [&app] { close_for_session_end(*app); });
    // Once the window's first frame is on the screen, so the bus, the files to open and what
    // other starts handed over never delay it.
    std::unique_ptr<QObject> media;
    std::unique_ptr<QObject> media_keys;
    std::unique_ptr<QObject> frames;
    after_first_frame(root, [&] {
        frames = darken_window_frames();
        media = link_media_controls(*app->commands);
        media_keys = take_media_keys(*app->commands);
        guarded("open_files", [&] { open_files(*app, line.files); });
        handed_starts->hand_to(*app->commands);
    });
    int status = qt.exec();
    delete root;  // already gone after a close request; here for any other way out of the loop
    return status;
}

}  // namespace tonnelix
