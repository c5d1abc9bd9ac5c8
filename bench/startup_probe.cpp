// Starts Tonnelix exactly as the program does, in the working directory, and reports when its
// window is mapped, when its first frame is painted, when its library has been read whole, and
// its memory once idle, then leaves. With TONNELIX_PROBE_KEYS set it stays instead, the search
// field focused, and reports each key's arrival ("key_at") and the frame that the list paints after
// it ("frame_at"), for bench/key_to_frame.sh.
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <cstdlib>

#include "app/startup.h"
#include "first_paint.h"
#include "library/title_list_model.h"

namespace {

QListView* library_list() {
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* list = qobject_cast<QListView*>(widget);
        if (list && qobject_cast<tonnelix::TitleListModel*>(list->model())) return list;
    }
    return nullptr;
}

// The library list has every row once its model is complete.
bool library_read_whole() {
    QListView* list = library_list();
    return !list || static_cast<tonnelix::TitleListModel*>(list->model())->complete();
}

// After a key reaches the search field, the list's next painted frame, once handed to the display.
class KeyFrames : public QObject {
  public:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(target)) {
            waiting_ = true;
            tonnelix::bench::report_now("key_at");
        }
        if (waiting_ && event->type() == QEvent::Paint && target == library_list()->viewport()) {
            waiting_ = false;
            QMetaObject::invokeMethod(
                this, [] { tonnelix::bench::report_now("frame_at"); }, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    bool waiting_ = false;
};

void follow_keys() {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* field = qobject_cast<QLineEdit*>(widget)) field->setFocus();
    }
    QCoreApplication::instance()->installEventFilter(new KeyFrames);
    tonnelix::bench::report_now("keys_at");
}

}  // namespace

int main(int argc, char** argv) {
    tonnelix::bench::FirstPaintProbe::settled = library_read_whole;
    if (std::getenv("TONNELIX_PROBE_KEYS")) tonnelix::bench::FirstPaintProbe::then = follow_keys;
    return tonnelix::run_tonnelix(argc, argv);
}
