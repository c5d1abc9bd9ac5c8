// The floor for start-up: a QApplication showing one list view over a string model, with as many
// strings as the first argument says (none by default), measured by the same probe as Tonnelix.
#include <QApplication>
#include <QListView>
#include <QStringListModel>
#include <cstdlib>

#include "first_paint.h"

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 0;
    QApplication app(argc, argv);
    QStringList strings;
    strings.reserve(count);
    for (int i = 0; i < count; ++i) strings << QStringLiteral("Chanson numéro %1").arg(i);
    QStringListModel model(strings);
    QListView window;
    window.setUniformItemSizes(true);  // as any list of many rows should be
    window.setModel(&model);
    window.show();
    return app.exec();
}
