#include "ui/first_frame.h"

#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace tonnelix {

namespace {

// Waits on the window for its first expose, which the toolkit answers by painting the whole
// window and flushing it to the display before the event's handler returns. A window that is not
// exposed soon (started minimised, or on another desktop) gets its work all the same, later.
class FirstExpose final : public QObject {
  public:
    FirstExpose(QWidget* window, std::function<void()> work)
        : QObject(window), work_(std::move(work)) {
        window->windowHandle()->installEventFilter(this);
        QTimer::singleShot(kLongestWaitMs, this, [this] { run_soon(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            run_soon();
        }
        return false;
    }

  private:
    static constexpr int kLongestWaitMs = 1000;

    void run_soon() {
        if (!work_) return;
        QWidget* window = static_cast<QWidget*>(parent());
        if (QWindow* handle = window->windowHandle()) handle->removeEventFilter(this);
        // Queued: it runs once the expose's own handler has painted and flushed the frame.
        QMetaObject::invokeMethod(window, std::exchange(work_, nullptr), Qt::QueuedConnection);
        deleteLater();
    }

    std::function<void()> work_;
};

}  // namespace

void after_first_frame(QWidget* window, std::function<void()> work) {
    QWindow* handle = window->windowHandle();
    if (!handle || handle->isExposed()) {
        QTimer::singleShot(0, window, std::move(work));
        return;
    }
    new FirstExpose(window, std::move(work));
}

}  // namespace tonnelix
