#include "desktop/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <stdexcept>
#include <utility>

#include "desktop/commands.h"
#include "os/instance_claim.h"
#include "ui/guard.h"

namespace tonnelix {

namespace {

// How long a start waits for the holder of its library to answer (it may itself be starting,
// and a start under Wine takes seconds), and how long it tries in all.
constexpr int kAnswerMs = 20000;
constexpr qint64 kGiveUpMs = 30000;

// What a later start hands over: a file to play, or only the window to bring to the front.
QByteArray request_for(const QString& file) {
    if (file.isEmpty()) return QByteArrayLiteral("raise");
    return QByteArrayLiteral("open ") + file.toUtf8().toPercentEncoding();
}

// The library this start would open, as the claim on it is keyed.
QString library_key() {
    const QString folder = QDir::current().canonicalPath();
    return (folder.isEmpty() ? QDir::currentPath() : folder) + QStringLiteral("/tonnelix.db");
}

}  // namespace

std::unique_ptr<os::InstanceClaim> claim_library_or_hand_over(const QString& file) {
    const QByteArray request = request_for(file);
    const QString key = library_key();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (std::unique_ptr<os::InstanceClaim> claim = os::InstanceClaim::take(key)) return claim;
        if (os::hand_to_claim_holder(key, request, kAnswerMs)) return nullptr;
        if (waited.elapsed() > kGiveUpMs) {
            throw std::runtime_error("elle est ouverte par un autre Tonnelix, qui ne répond pas");
        }
        QThread::msleep(100);
    }
}

HandedStarts::HandedStarts(os::InstanceClaim& claim) : QObject(&claim) {
    connect(&claim, &os::InstanceClaim::received, this, [this](const QByteArray& request) {
        if (!commands_) {
            early_.push_back(request);
            return;
        }
        guarded("hand_over", [&] { take(request); });
    });
}

void HandedStarts::hand_to(CommandTable& commands) {
    commands_ = &commands;
    for (const QByteArray& request : std::exchange(early_, {})) {
        guarded("hand_over", [&] { take(request); });
    }
}

void HandedStarts::take(const QByteArray& request) {
    if (request.startsWith("open ")) {
        commands_->take(
            {Command::open, 0, QString::fromUtf8(QByteArray::fromPercentEncoding(request.mid(5)))});
    }
    commands_->take({Command::raise});
}

}  // namespace tonnelix
