#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace tonnelix {

namespace os {
class EndRequests;
}

// The ways the system asks the running program to end besides its window's close button
// (os/end_request.h), each taken the close handler's road, on the same platforms alike.

// Has `ends` call `close` from the event loop for each request to end (guarded as "on_close"),
// and `close_now` for the session's end while the system's message is handled (guarded as
// "session_end"): the system may end the process as soon as it returns. Both for as long as
// `window` lives.
void hear_end_requests(os::EndRequests& ends, QWidget* window, std::function<void()> close,
                       std::function<void()> close_now);

// Listens for them on the main `window`, as hear_end_requests() says; none, with one diagnostic
// line, when the system refuses.
std::unique_ptr<os::EndRequests> watch_session_end(QWidget* window, std::function<void()> close,
                                                   std::function<void()> close_now);

}  // namespace tonnelix
