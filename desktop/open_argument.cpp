#include "desktop/open_argument.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "library/audio_formats.h"
#include "library/file_url.h"

namespace tonnelix {

bool looks_like_uri(const QString& argument) {
    // A scheme of two letters or more, so that a drive letter ("C:\…") is no scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(argument).hasMatch();
}

std::optional<QString> audio_file_named(const QString& argument, bool paths_too, QString* why) {
    auto refuse = [why](const QString& reason) {
        if (why) *why = reason;
        return std::nullopt;
    };
    QString local = argument;
    if (looks_like_uri(argument) || !paths_too) {
        // Another machine's file only where the system opens it by a path: a share on Windows.
        const std::optional<std::string> path = path_of_file_url(QUrl(argument, QUrl::StrictMode));
        if (!path) {
            return refuse(
                QStringLiteral("seuls les fichiers locaux (file://) peuvent être lus : %1")
                    .arg(argument));
        }
        local = QFile::decodeName(QByteArray::fromStdString(*path));
    }
    // Only the name is read here: whether a regular file is there is the sound thread's to say
    // (Player::look_up), as the event loop never waits on the disk.
    const QFileInfo file(local);
    if (local.isEmpty()) return refuse(QStringLiteral("fichier introuvable : %1").arg(local));
    if (!audio_format_of(file.fileName().toStdString())) {
        return refuse(QStringLiteral("format de fichier non supporté : %1").arg(file.filePath()));
    }
    return file.absoluteFilePath();
}

}  // namespace tonnelix
