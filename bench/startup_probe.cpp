// Starts Tonnelix exactly as the program does, in the working directory, and reports when its
// window is mapped, when its first frame is painted, when its library has been read whole, and
// its memory once idle, then leaves.
#include <QApplication>
#include <QListView>

#include "app/startup.h"
#include "first_paint.h"
#include "library/title_list_model.h"

namespace {

// The library list has every row once its model is complete.
bool library_read_whole() {
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* list = qobject_cast<QListView*>(widget);
        auto* model = list ? qobject_cast<tonnelix::TitleListModel*>(list->model()) : nullptr;
        if (model) return model->complete();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    tonnelix::bench::FirstPaintProbe::settled = library_read_whole;
    return tonnelix::run_tonnelix(argc, argv);
}
