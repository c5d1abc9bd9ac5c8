/*
 * Makes two blocking calls to the running instance, Open and then Raise, once its name is found on
 * the bus; Open's reply alone settles the result.
 */
#include "desktop/hand_over.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "desktop/media_controls.h"

namespace tonnelix {

bool hand_to_running_tonnelix(const QString& argument) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    if (!bus.interface()->isServiceRegistered(kMprisBusName).value()) return false;
    auto call = [&](const QString& interface, const QString& method, const QVariantList& args) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(kMprisBusName, kMprisObjectPath, interface, method);
        message.setArguments(args);
        // An error reply, or 5000 ms without an answer, gives another message type and so false.
        return bus.call(message, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
    };
    if (!call(QStringLiteral("org.tonnelix.Tonnelix"), QStringLiteral("Open"), {argument})) {
        return false;
    }
    // A failure here is ignored, since the argument is already delivered.
    call(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Raise"), {});
    return true;
}

}  // namespace tonnelix
