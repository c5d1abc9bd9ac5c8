#pragma once

#include <QProcess>
#include <QString>

namespace tonnelix::test_support {

// Starts a private session bus in `daemon`, as a desktop session has one; its address, or an
// empty text when dbus-daemon is missing or says nothing.
inline QString start_private_bus(QProcess& daemon) {
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted() || !daemon.waitForReadyRead(5000)) return {};
    return QString::fromUtf8(daemon.readLine()).trimmed();
}

}  // namespace tonnelix::test_support
