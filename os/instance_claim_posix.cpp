#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <list>
#include <stdexcept>
#include <string>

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

// The socket address of `name` in the abstract namespace (a zero byte, then the name, with no
// end of its own: its length is the address's); its size in `size`.
sockaddr_un address_of(const QString& name, socklen_t& size) {
    const QByteArray bytes = name.toUtf8();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t length = std::min<std::size_t>(bytes.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, bytes.constData(), length);
    size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
    return address;
}

// A stream socket of the local domain, closed on exec, non-blocking; -1 when refused.
int local_socket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// True when the process at the other end of the connected socket `fd` is this user's.
bool peer_is_this_user(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return credentials.uid == ::geteuid();
}

// Waits up to `ms` (from `since`) for `events` on `fd`; false when the time ran out or the wait
// failed.
bool wait_for(int fd, short events, int ms, const QElapsedTimer& since) {
    for (;;) {
        const qint64 left = ms - since.elapsed();
        if (left <= 0) return false;
        pollfd one{fd, events, 0};
        const int ready = ::poll(&one, 1, int(left));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// After a send or a receive that moved nothing (`result`, 0 or -1): whether to try it again, once
// `fd` is ready for `events` within `ms` of `since`. An end of the stream or an error ends it.
bool try_again(ssize_t result, int fd, short events, int ms, const QElapsedTimer& since) {
    if (result == 0) return false;
    if (errno == EINTR) return true;
    return (errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(fd, events, ms, since);
}

}  // namespace

// The listening socket, watched on the event loop, and the peers connected to it: each is read
// as it comes, on the event loop too, until its line is whole.
struct InstanceClaim::Channel {
    struct Peer {
        int fd = -1;
        QByteArray read;
        QSocketNotifier* notifier = nullptr;
    };

    QString name;
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    std::list<Peer> peers;

    ~Channel() {
        for (Peer& peer : peers) {
            delete peer.notifier;
            ::close(peer.fd);
        }
        delete notifier;
        if (fd >= 0) ::close(fd);
    }

    void drop(std::list<Peer>::iterator peer) {
        peer->notifier->setEnabled(false);
        peer->notifier->deleteLater();
        ::close(peer->fd);
        peers.erase(peer);
    }
};

std::unique_ptr<InstanceClaim> InstanceClaim::take(const QString& key) {
    auto channel = std::make_unique<Channel>();
    channel->name = channel_name(key);
    channel->fd = local_socket();
    if (channel->fd < 0) throw std::runtime_error(std::strerror(errno));
    socklen_t size = 0;
    const sockaddr_un address = address_of(channel->name, size);
    if (::bind(channel->fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        if (errno == EADDRINUSE) return nullptr;
        throw std::runtime_error(std::strerror(errno));
    }
    if (::listen(channel->fd, 50) != 0) throw std::runtime_error(std::strerror(errno));
    return std::unique_ptr<InstanceClaim>(new InstanceClaim(std::move(channel)));
}

InstanceClaim::InstanceClaim(std::unique_ptr<Channel> channel) : channel_(std::move(channel)) {
    Channel& ch = *channel_;
    ch.notifier = new QSocketNotifier(ch.fd, QSocketNotifier::Read);
    connect(ch.notifier, &QSocketNotifier::activated, this, [this, &ch] {
        for (;;) {
            const int fd = ::accept4(ch.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR) continue;
                return;  // none waiting (EAGAIN), or one that went before it was taken
            }
            if (!peer_is_this_user(fd)) {
                ::close(fd);
                continue;
            }
            ch.peers.push_back({fd, {}, new QSocketNotifier(fd, QSocketNotifier::Read)});
            const auto peer = std::prev(ch.peers.end());
            connect(peer->notifier, &QSocketNotifier::activated, this, [this, &ch, peer] {
                char buffer[4096];
                for (;;) {
                    const ssize_t got = ::read(peer->fd, buffer, sizeof buffer);
                    if (got < 0 && errno == EINTR) continue;
                    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
                    if (got <= 0) {  // gone, or failed: nothing was handed over
                        ch.drop(peer);
                        return;
                    }
                    peer->read.append(buffer, got);
                    const qsizetype end = peer->read.indexOf('\n');
                    if (end < 0) {
                        if (peer->read.size() <= kLongestLine) continue;
                        ch.drop(peer);
                        return;
                    }
                    if (end > kLongestLine) {
                        ch.drop(peer);
                        return;
                    }
                    const QByteArray line = peer->read.left(end);
                    // The starter closes the connection once it has read the answer: closing it
                    // here first could throw the answer away unread. A starter that never reads
                    // it finds the socket closed here afterwards.
                    (void)::send(peer->fd, "ok\n", 3, MSG_NOSIGNAL);
                    ch.drop(peer);
                    emit received(line);
                    return;
                }
            });
        }
    });
}

InstanceClaim::~InstanceClaim() = default;

QString InstanceClaim::channel() const {
    return channel_->name;
}

bool hand_to_claim_holder(const QString& key, const QByteArray& line, int wait_ms) {
    const int fd = local_socket();
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    socklen_t size = 0;
    const sockaddr_un address = address_of(channel_name(key), size);
    QElapsedTimer waited;
    waited.start();
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        // A holder whose queue is full: its connection is made once it accepts.
        if (errno != EAGAIN && errno != EINPROGRESS) return false;  // none holds it
        if (!wait_for(fd, POLLOUT, 1000, waited)) return false;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            return false;
        }
    }
    if (!peer_is_this_user(fd)) return false;
    const QByteArray sent = line + '\n';
    waited.restart();
    for (qsizetype done = 0; done < sent.size();) {
        const ssize_t wrote =
            ::send(fd, sent.constData() + done, std::size_t(sent.size() - done), MSG_NOSIGNAL);
        if (wrote > 0) {
            done += wrote;
        } else if (!try_again(wrote, fd, POLLOUT, wait_ms, waited)) {
            return false;
        }
    }
    waited.restart();
    QByteArray answer;
    while (!answer.contains('\n')) {
        char buffer[16];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            answer.append(buffer, got);
        } else if (!try_again(got, fd, POLLIN, wait_ms, waited)) {
            return false;
        }
    }
    return answer.left(answer.indexOf('\n') + 1) == "ok\n";
}

}  // namespace tonnelix::os
