/*
 * Delivers each event under guarded(), and reports it as not handled when its handling throws.
 */
#include "app/guarded_application.h"

#include "ui/guard.h"

namespace tonnelix {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    guarded("event", [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace tonnelix
