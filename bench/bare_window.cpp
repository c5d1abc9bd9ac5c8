// The floor for start-up: a QApplication showing one list view over a string model, with as many
// strings as the first argument says (none by default), measured by the same probe as Tonnelix.
// With "text" as the second argument a button and a heading in Arial sit above the list, so the
// window loads and draws fonts as any window with words does. Built as bare_window_sdl, it is also
// linked to SDL2_mixer and its library tree, as a player on this stack must be.
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>
#include <cstdlib>
#include <cstring>

#ifdef BARE_WINDOW_SDL
#include <SDL_mixer.h>
#endif

#include "first_paint.h"

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 0;
    const bool text = argc > 2 && std::strcmp(argv[2], "text") == 0;
#ifdef BARE_WINDOW_SDL
    // One call, so the linker keeps the library and the loader maps its whole tree.
    if (Mix_Linked_Version() == nullptr) return 1;
#endif
    QApplication app(argc, argv);
    QStringList strings;
    strings.reserve(count);
    for (int i = 0; i < count; ++i) strings << QStringLiteral("Chanson numéro %1").arg(i);
    QStringListModel model(strings);
    QWidget window;  // holds the words and the list with "text"; before the list, which it holds
    QListView list;
    list.setUniformItemSizes(true);  // as any list of many rows should be
    list.setModel(&model);
    if (!text) {
        list.show();
        return app.exec();
    }
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Importer des chansons"));
    button->setFont(QFont(QStringLiteral("Arial"), 16));
    layout->addWidget(button);
    auto* heading = new QLabel(QStringLiteral("Bibliothèque de chansons"));
    heading->setFont(QFont(QStringLiteral("Arial"), 30));
    layout->addWidget(heading);
    list.setFont(QFont(QStringLiteral("Arial"), 14));
    layout->addWidget(&list);
    window.show();
    return app.exec();
}
