/*
 * Darkens the windows already visible, then filters the application's events to catch the others
 * as they are shown.
 */
#include "desktop/window_frames.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "os/window_frame.h"

namespace tonnelix {

namespace {

class DarkFrames final : public QObject {
  public:
    DarkFrames() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // winId() would create a native window for a hidden widget; those wait for their Show
            // event.
            if (window->isVisible()) os::darken_frame(window->winId());
        }
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow()) os::darken_frame(widget->winId());
        }
        // True would swallow the event before the widget received it.
        return false;
    }
};

}  // namespace

std::unique_ptr<QObject> darken_window_frames() {
    return std::make_unique<DarkFrames>();
}

}  // namespace tonnelix
