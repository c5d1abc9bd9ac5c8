#include "ui/focus_return.h"

#include <QApplication>
#include <QTimer>

#include "ui/event_hook.h"

namespace tonnelix {

FocusReturn::FocusReturn() : control_(QApplication::focusWidget()) {}

void FocusReturn::give_back() const {
    QWidget* control = control_;
    if (!control || !control->isVisible()) return;
    control->window()->activateWindow();
    control->setFocus(Qt::ActiveWindowFocusReason);
}

void return_focus_when_closed(QWidget* window) {
    EventHook::attach(window, QEvent::Close, "return_focus",
                      [where = FocusReturn(), window](QEvent*) {
                          // Once the window is hidden (before that, it would take the focus back),
                          // and on its parent: the window itself is deleted on close.
                          QObject* context = window->parentWidget();
                          if (!context) context = qApp;
                          QTimer::singleShot(0, context, [where] { where.give_back(); });
                          return false;
                      });
}

}  // namespace tonnelix
