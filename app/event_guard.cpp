/*
 * Delivers each event under guarded(); one whose handling throws counts as not handled.
 */
#include "app/event_guard.h"

#include "app/guard.h"

namespace tonnelix {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    guarded("event", [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace tonnelix
