// The real import, driven by the test dialogs, in a process of its own so a test can kill it or
// run two side by side:
//   import_child DIRECTORY COUNT
//     imports COUNT new files into DIRECTORY/tonnelix.db in one import;
//   import_child DIRECTORY COUNT NAME
//     imports COUNT files titled "NAME n" one import at a time, creating the playlist "NAME k"
//     after every tenth, as a user working beside another program would;
//   import_child DIRECTORY COUNT NAME read-only
//     the same, after making tonnelix.db read-only once the program runs;
//   import_child DIRECTORY 0 drop TREE
//     drops the folder TREE on the library screen, printing "batch-begins N" as the batch that
//     ends at file N begins and "batch N" once it is in.
// Every message box shown is printed as "box TITLE: TEXT", and "done" at the end.

#include <QApplication>
#include <QPushButton>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/tonnelix_app.h"
#include "playback/audio_output.h"
#include "store/library_store.h"
#include "support/scripted_dialogs.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: import_child DIRECTORY COUNT [NAME [read-only]]\n");
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    std::filesystem::current_path(argv[1]);
    const int count = std::atoi(argv[2]);
    const QString name = argc > 3 ? QString::fromUtf8(argv[3]) : QString();
    QApplication qt(argc, argv);
    tonnelix::LibraryStore store("tonnelix.db");
    tonnelix::AudioOutput audio;
    tonnelix::test_support::ScriptedDialogs dialogs;
    dialogs.while_message_shown = [](const tonnelix::test_support::ShownMessage& m) {
        std::printf("box %s: %s\n", m.title.toUtf8().constData(), m.text.toUtf8().constData());
        std::fflush(stdout);
    };
    auto* root = new tonnelix::MainWindow;
    tonnelix::TonnelixApp app(root, store, audio, dialogs);
    if (argc > 4 && std::string(argv[4]) == "read-only") {
        std::filesystem::permissions("tonnelix.db", std::filesystem::perms(0444));
    }
    std::printf("importing\n");
    std::fflush(stdout);
    if (name == QLatin1String("drop") && argc > 4) {
        dialogs.on_progress = [](int done) {
            std::printf("batch %d\n", done);
            std::fflush(stdout);
        };
        dialogs.on_working_on = [](int upto) {
            std::printf("batch-begins %d\n", upto);
            std::fflush(stdout);
        };
        app.drop_files({QUrl::fromLocalFile(QString::fromUtf8(argv[4]))});
    } else if (name.isEmpty()) {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths
                << QStringLiteral("/musique/album/Morceau %1.mp3").arg(i, 4, 10, QLatin1Char('0'));
        }
        dialogs.file_answers.push_back(paths);
        app.import_songs();
    } else {
        for (int i = 0; i < count; ++i) {
            dialogs.file_answers.push_back({QStringLiteral("/musique/%1 %2.mp3").arg(name).arg(i)});
            app.import_button->click();  // through the handler guard, as a click
            if (i % 10 != 9) continue;
            dialogs.text_answers.push_back(QStringLiteral("%1 %2").arg(name).arg(i / 10));
            app.create_playlist_button->click();
            QCoreApplication::processEvents();
        }
    }
    std::printf("done\n");
    delete root;
    return 0;
}
