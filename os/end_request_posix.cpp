/*
 * Turns SIGTERM, SIGHUP and SIGINT, and on X11 a WM_DELETE_WINDOW that comes while a modal window
 * is up, into `requested` on the event loop. The signal handler writes one byte to a pipe; a
 * socket notifier on the read end wakes, empties it and emits. The X11 side is a native event
 * filter that queues the same signal. The pipe and its notifier are set up before the handlers
 * that write to it, and teardown puts the old handlers back before the pipe closes.
 */
#include "os/end_request.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace tonnelix::os {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The write end of the pipe the signal handler wakes the event loop through.
int g_wake_fd = -1;

void on_signal(int) {
    const int saved = errno;  // the interrupted code may be reading it
    const char byte = 1;
    // write() may be called from a signal handler, unlike an emit or an allocation. The result can
    // be ignored: if the pipe is full, bytes already waiting in it will wake the loop.
    [[maybe_unused]] const ssize_t written = ::write(g_wake_fd, &byte, 1);
    errno = saved;
}

// The X11 atom named `name`, or 0.
xcb_atom_t atom_named(xcb_connection_t* connection, const char* name) {
    // The 0 asks the server to create the atom if it doesn't exist yet. The reply is allocated by
    // xcb and is the caller's to free.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr);
    if (!reply) return 0;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The window manager's WM_DELETE_WINDOW for one window, seen before the toolkit drops it for a
// window a modal dialog blocks.
class DeleteWindowFilter final : public QAbstractNativeEventFilter {
  public:
    DeleteWindowFilter(QWidget* window, std::function<void()> heard)
        : window_(window), heard_(std::move(heard)) {
        auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection()) return;  // not on X11: the toolkit's close is all
        protocols_ = atom_named(x11->connection(), "WM_PROTOCOLS");
        delete_window_ = atom_named(x11->connection(), "WM_DELETE_WINDOW");
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        // Off X11 the atom stays 0, so every event passes through untouched.
        if (!delete_window_ || type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client: 0xA1 & 0x7F is 0x21,
        // XCB_CLIENT_MESSAGE.
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type != protocols_ || client->data.data32[0] != delete_window_) return false;
        if (!window_ || client->window != xcb_window_t(window_->winId())) return false;
        // Only where the toolkit would drop it; otherwise its own close event takes the road.
        if (QGuiApplication::modalWindow()) heard_();
        // False even when heard, so the toolkit still handles the message itself.
        return false;
    }

  private:
    QPointer<QWidget> window_;
    std::function<void()> heard_;
    xcb_atom_t protocols_ = 0;
    xcb_atom_t delete_window_ = 0;
};

}  // namespace

struct EndRequests::Watch {
    int pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<DeleteWindowFilter> filter;
    // The actions found at construction, in the order of kSignals, for the destructor to put back.
    struct sigaction previous[std::size(kSignals)] = {};

    ~Watch() {
        if (filter && QCoreApplication::instance()) {
            QCoreApplication::instance()->removeNativeEventFilter(filter.get());
        }
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            ::sigaction(kSignals[i], &previous[i], nullptr);
        }
        // Goes before the descriptors are closed, so it never watches a closed one.
        notifier.reset();
        g_wake_fd = -1;
        for (int fd : pipe) {
            if (fd >= 0) ::close(fd);
        }
    }
};

EndRequests::EndRequests(QWidget* window, QObject* parent)
    : QObject(parent), watch_(std::make_unique<Watch>()) {
    if (g_wake_fd >= 0) throw std::runtime_error("déjà à l'écoute");
    // Non-blocking at both ends: the handler can't hang on a full pipe, and the draining read
    // stops once it is empty.
    if (::pipe2(watch_->pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error(std::strerror(errno));
    }
    g_wake_fd = watch_->pipe[1];
    watch_->notifier = std::make_unique<QSocketNotifier>(watch_->pipe[0], QSocketNotifier::Read);
    connect(watch_->notifier.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[64];
        // Signals that came before the loop got here are drained together: three bytes waiting
        // give one `requested`.
        while (::read(watch_->pipe[0], bytes, sizeof bytes) > 0) {
        }
        emit requested();
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], &action, &watch_->previous[i]);
    }
    // Queued, so the slots run from the event loop after the native filter has returned, not
    // inside it.
    watch_->filter = std::make_unique<DeleteWindowFilter>(window, [this] {
        QMetaObject::invokeMethod(this, &EndRequests::requested, Qt::QueuedConnection);
    });
    QCoreApplication::instance()->installNativeEventFilter(watch_->filter.get());
}

EndRequests::~EndRequests() = default;

}  // namespace tonnelix::os
