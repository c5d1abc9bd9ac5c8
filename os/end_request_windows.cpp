#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

#include "os/end_request.h"

namespace tonnelix::os {

namespace {

// The one listener, for the system's handler thread to wake.
std::atomic<EndRequests*> listener{nullptr};

// Runs on a thread of the system's own: it only wakes the event loop. Ctrl+C, Ctrl+Break and
// the console's close, when Tonnelix was started from one; the session's end reaches a window
// program as its windows' messages (below).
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

// The session's end as every top-level window hears it, Qt's hidden ones too: once, when it is
// certain (WM_ENDSESSION saying yes), and from inside the message, before Windows may end the
// process. The toolkit goes on with the message after it.
class SessionEndFilter final : public QAbstractNativeEventFilter {
  public:
    explicit SessionEndFilter(std::function<void()> ending) : ending_(std::move(ending)) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG" || heard_) return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_ENDSESSION || !msg->wParam) return false;
        heard_ = true;
        ending_();
        return false;
    }

  private:
    std::function<void()> ending_;
    bool heard_ = false;
};

}  // namespace

// Windows keeps a window's close button from a window a modal dialog blocks, so there is no
// dropped close to hear: the console's events, and the session's end.
struct EndRequests::Watch {
    std::unique_ptr<SessionEndFilter> filter;
    ~Watch() {
        if (filter && QCoreApplication::instance()) {
            QCoreApplication::instance()->removeNativeEventFilter(filter.get());
        }
    }
};

EndRequests::EndRequests(QWidget*, QObject* parent)
    : QObject(parent), watch_(std::make_unique<Watch>()) {
    listener.store(this);
    ::SetConsoleCtrlHandler(on_console_event, TRUE);
    watch_->filter = std::make_unique<SessionEndFilter>([this] { emit session_ending(); });
    QCoreApplication::instance()->installNativeEventFilter(watch_->filter.get());
}

EndRequests::~EndRequests() {
    watch_.reset();
    ::SetConsoleCtrlHandler(on_console_event, FALSE);
    listener.store(nullptr);
}

}  // namespace tonnelix::os
