// The real import, driven by the test dialogs, in a process of its own so a test can kill it:
// import_child DIRECTORY COUNT imports COUNT new files into DIRECTORY/tonnelix.db.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/tonnelix_app.h"
#include "playback/audio_output.h"
#include "store/library_store.h"
#include "support/scripted_dialogs.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: import_child DIRECTORY COUNT\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::filesystem::current_path(argv[1]);
    const int count = std::atoi(argv[2]);
    QApplication qt(argc, argv);
    tonnelix::LibraryStore store("tonnelix.db");
    tonnelix::AudioOutput audio;
    tonnelix::test_support::ScriptedDialogs dialogs;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << QStringLiteral("/musique/album/Morceau %1.mp3").arg(i, 4, 10, QLatin1Char('0'));
    }
    dialogs.file_answers.push_back(paths);
    auto* root = new tonnelix::MainWindow;
    tonnelix::TonnelixApp app(root, store, audio, dialogs);
    std::printf("importing\n");
    std::fflush(stdout);
    app.import_songs();
    std::printf("imported\n");
    delete root;
    return 0;
}
