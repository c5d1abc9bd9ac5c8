/*
 * Ties the system's requests to end the program to two callbacks, one for an ordinary request and
 * one for the session's end. watch_session_end() builds the listener, has hear_end_requests()
 * connect it, then gives it to the caller, who must keep it: destroying it drops both connections.
 */
#include "desktop/session_end.h"

#include <QWidget>
#include <exception>
#include <utility>

#include "os/end_request.h"
#include "ui/diagnostics.h"
#include "ui/guard.h"

namespace tonnelix {

void hear_end_requests(os::EndRequests& ends, QWidget* window, std::function<void()> close,
                       std::function<void()> close_now) {
    QObject::connect(&ends, &os::EndRequests::requested, window,
                     handler("on_close", std::move(close)));
    // Direct: Windows may end the process once the message's handler returns, and a queued call
    // would come after that.
    QObject::connect(&ends, &os::EndRequests::session_ending, window,
                     handler("session_end", std::move(close_now)), Qt::DirectConnection);
}

std::unique_ptr<os::EndRequests> watch_session_end(QWidget* window, std::function<void()> close,
                                                   std::function<void()> close_now) {
    try {
        // If the wiring throws, the listener is destroyed on the way out, along with any
        // connection already made.
        auto ends = std::make_unique<os::EndRequests>(window);
        hear_end_requests(*ends, window, std::move(close), std::move(close_now));
        return ends;
    } catch (const std::exception& e) {
        write_diagnostic("Fin de session non surveillée : ", e.what());
        return nullptr;
    }
}

}  // namespace tonnelix
