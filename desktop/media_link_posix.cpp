/*
 * Makes the media controls and puts them on the session bus; a std::exception from the
 * registration destroys them, and the caller gets null instead.
 */
#include "desktop/media_link.h"

#include <QDBusConnection>

#include "desktop/media_controls.h"
#include "ui/diagnostics.h"

namespace tonnelix {

std::unique_ptr<QObject> link_media_controls(CommandTable& commands) {
    auto media = std::make_unique<MediaControls>(commands);
    try {
        media->register_on(QDBusConnection::sessionBus());
    } catch (const std::exception& e) {
        write_diagnostic("Commandes multimédias indisponibles : ", e.what());
        return nullptr;
    }
    return media;
}

}  // namespace tonnelix
