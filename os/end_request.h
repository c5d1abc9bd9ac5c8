#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QWidget;

namespace tonnelix::os {

// Hears, on the event loop, the ways the system asks a running program to end besides its
// window's close button: the session ending (SIGTERM, SIGHUP, SIGINT on Linux) and the window
// manager's close while a modal dialog blocks the window, which the toolkit drops. Nothing is
// done inside a signal handler: it only wakes the loop. One per process; the program takes them
// the close handler's road through desktop/session_end.h.
class EndRequests final : public QObject {
    Q_OBJECT
  public:
    // Starts listening; `window` is the main window, whose close requests are heard even while
    // a modal dialog blocks it. Throws std::runtime_error when the system refuses.
    explicit EndRequests(QWidget* window, QObject* parent = nullptr);
    ~EndRequests() override;

  signals:
    // The system asked the program to end.
    void requested();
    // The session is ending now (Windows' logoff, shutdown or restart): sent while the system's
    // message is being handled, and the system may end the process as soon as it has been, so
    // whatever must be closed is closed before the connected slot returns. Never on Linux, where
    // the session's end is a signal, heard as `requested`.
    void session_ending();

  private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace tonnelix::os
