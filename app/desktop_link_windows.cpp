#include "app/desktop_link.h"
#include "app/hand_over.h"

#include <QApplication>
#include <QEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

#include "app/startup.h"
#include "app/tonnelix_app.h"
#include "os/media_keys.h"
#include "os/window_frame.h"
#include "playback/player.h"
#include "ui/diagnostics.h"
#include "ui/guard.h"

namespace tonnelix {

namespace {

// A line longer than any path or URI is no hand-over: the peer is dropped.
constexpr qint64 kLongestLine = 64 * 1024;
constexpr int kWaitMs = 5000;

// The hand-over's socket: one per user (Windows names pipes for the whole machine), and only
// that user may connect to it.
QString socket_name() {
    return QStringLiteral("org.tonnelix.Tonnelix-") + qEnvironmentVariable("USERNAME");
}

// Gives every top-level window of the program a dark frame, as it is shown: the main window,
// the playlists' windows and the boxes.
class DarkFrames final : public QObject {
  public:
    explicit DarkFrames(QObject* parent) : QObject(parent) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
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
        return false;
    }
};

// The running program's side: the media keys, and the socket that a second `tonnelix FILE`
// hands its file to.
class WindowsDesktopLink final : public QObject {
  public:
    explicit WindowsDesktopLink(TonnelixApp& app)
        : app_(app),
          commands_(media_commands_for(app)),
          keys_([this](os::MediaKey key) { on_key(key); }) {
        new DarkFrames(this);
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        if (!server_.listen(socket_name())) {
            throw std::runtime_error(server_.errorString().toStdString());
        }
        connect(&server_, &QLocalServer::newConnection, this,
                [this] { guarded("hand_over_accept", [&] { accept(); }); });
    }

  private:
    // As MPRIS's PlayPause and Stop: play/pause needs a track, and waits out a box or an import.
    void on_key(os::MediaKey key) {
        guarded("media_key", [&] {
            Player& player = *app_.player;
            if (key == os::MediaKey::stop) {
                player.stop();
            } else if (player.has_track() && !commands_.busy()) {
                player.toggle();
            }
        });
    }

    void accept() {
        while (QLocalSocket* peer = server_.nextPendingConnection()) {
            peer->setParent(this);
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer = QPointer(peer)] {
                guarded("hand_over_read", [&] {
                    if (peer) read_from(*peer);
                });
            });
        }
    }

    // One line, the argument in UTF-8: answered "ok", then played (or refused with its box) and
    // the window raised, from the event loop once the answer is on its way.
    void read_from(QLocalSocket& peer) {
        if (!peer.canReadLine()) {
            if (peer.bytesAvailable() > kLongestLine) peer.abort();
            return;
        }
        const QString argument = QString::fromUtf8(peer.readLine()).chopped(1);
        // The starter closes the pipe once it has read the answer: a server's disconnect would
        // throw away an answer still unread in the pipe, and the starter would then play the
        // file itself, beside this one.
        peer.write("ok\n");
        peer.flush();
        QTimer::singleShot(0, this, [commands = commands_, argument] {
            guarded("Open", [&] {
                commands.open_argument(argument);
                commands.raise();
            });
        });
    }

    TonnelixApp& app_;
    const MediaCommands commands_;
    os::MediaKeys keys_;
    QLocalServer server_;
};

}  // namespace

std::unique_ptr<QObject> link_to_desktop(TonnelixApp& app) {
    try {
        return std::make_unique<WindowsDesktopLink>(app);
    } catch (const std::exception& e) {
        write_diagnostic("Commandes multimédias indisponibles : ", e.what());
        return nullptr;
    }
}

bool hand_to_running_tonnelix(const QString& argument) {
    QLocalSocket socket;
    socket.connectToServer(socket_name());
    if (!socket.waitForConnected(1000)) return false;  // none runs
    // This process is the one the user just started: it may let the other come to the front.
    os::let_others_come_to_front();
    socket.write(argument.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(kWaitMs)) return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kWaitMs)) return false;
    }
    return socket.readLine() == "ok\n";
}

}  // namespace tonnelix
