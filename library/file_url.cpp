/*
 * Splits a local file URL into its host and raw path bytes for os::path_of_file_url.
 */
#include "library/file_url.h"

#include <QByteArray>
#include <QUrl>

#include "os/path_forms.h"

namespace tonnelix {

std::optional<std::string> path_of_file_url(const QUrl& url) {
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    // Fully encoded text is ASCII, so toLatin1 loses nothing, and %E9 decodes to the single byte
    // E9.
    return os::path_of_file_url(
        url.host(QUrl::FullyDecoded).toStdString(),
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
}

}  // namespace tonnelix
