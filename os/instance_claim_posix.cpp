#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <stdexcept>

#include "os/instance_claim.h"

namespace tonnelix::os {

namespace {

// A line longer than any path or URI is no hand-over: the peer is dropped.
constexpr qint64 kLongestLine = 64 * 1024;

// A name in the abstract namespace: no file to leave behind, and bound by one socket at most,
// so the bind itself is the claim. The user's id keeps users apart; the peer checks below keep
// out whoever would take another's name.
QString channel_name(const QString& key) {
    const QByteArray digest =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("tonnelix-%1-%2").arg(::geteuid()).arg(QString::fromLatin1(digest));
}

// True when the process at the other end of the connected socket `fd` is this user's.
bool peer_is_this_user(qintptr fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return credentials.uid == ::geteuid();
}

}  // namespace

struct InstanceClaim::Channel {
    QLocalServer server;
};

std::unique_ptr<InstanceClaim> InstanceClaim::take(const QString& key) {
    auto channel = std::make_unique<Channel>();
    channel->server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!channel->server.listen(channel_name(key))) {
        if (channel->server.serverError() == QAbstractSocket::AddressInUseError) return nullptr;
        throw std::runtime_error(channel->server.errorString().toStdString());
    }
    return std::unique_ptr<InstanceClaim>(new InstanceClaim(std::move(channel)));
}

InstanceClaim::InstanceClaim(std::unique_ptr<Channel> channel) : channel_(std::move(channel)) {
    QLocalServer& server = channel_->server;
    connect(&server, &QLocalServer::newConnection, this, [this, &server] {
        while (QLocalSocket* peer = server.nextPendingConnection()) {
            peer->setParent(this);
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            if (!peer_is_this_user(peer->socketDescriptor())) {
                peer->abort();
                continue;
            }
            connect(peer, &QLocalSocket::readyRead, this, [this, peer = QPointer(peer)] {
                if (!peer || !peer->canReadLine()) {
                    if (peer && peer->bytesAvailable() > kLongestLine) peer->abort();
                    return;
                }
                const QByteArray line = peer->readLine().chopped(1);
                if (line.size() > kLongestLine) {
                    peer->abort();
                    return;
                }
                // The starter closes the connection once it has read the answer: closing it here
                // could throw the answer away unread.
                peer->write("ok\n");
                peer->flush();
                peer->disconnect(this);
                emit received(line);
            });
        }
    });
}

InstanceClaim::~InstanceClaim() = default;

QString InstanceClaim::channel() const {
    return channel_->server.fullServerName();
}

bool hand_to_claim_holder(const QString& key, const QByteArray& line, int wait_ms) {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(channel_name(key));
    if (!socket.waitForConnected(1000)) return false;  // none holds it
    if (!peer_is_this_user(socket.socketDescriptor())) return false;
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(wait_ms)) return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(wait_ms)) return false;
    }
    return socket.readLine() == "ok\n";
}

}  // namespace tonnelix::os
