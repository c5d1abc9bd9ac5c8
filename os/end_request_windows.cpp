#include <windows.h>

#include <QMetaObject>
#include <QPointer>
#include <atomic>

#include "os/end_request.h"

namespace tonnelix::os {

namespace {

// The one listener, for the system's handler thread to wake.
std::atomic<EndRequests*> listener{nullptr};

// Runs on a thread of the system's own: it only wakes the event loop. Ctrl+C, Ctrl+Break and
// the console's close, when Tonnelix was started from one; the session's end reaches a window
// program as its windows' close, which the toolkit hands to the close handler itself.
BOOL WINAPI on_console_event(DWORD event) {
    EndRequests* ends = listener.load();
    if (!ends) return FALSE;
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            QMetaObject::invokeMethod(ends, &EndRequests::requested, Qt::QueuedConnection);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

// Windows keeps a window's close button from a window a modal dialog blocks, so there is no
// dropped close to hear: only the console's events.
struct EndRequests::Watch {};

EndRequests::EndRequests(QWidget*, QObject* parent) : QObject(parent) {
    listener.store(this);
    ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

EndRequests::~EndRequests() {
    ::SetConsoleCtrlHandler(on_console_event, FALSE);
    listener.store(nullptr);
}

}  // namespace tonnelix::os
