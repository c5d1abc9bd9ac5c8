/*
 * Builds the media controls from the app's player and commands and registers them on the session
 * bus; when that throws, the controls are dropped and the caller gets null.
 */
#include <QDBusConnection>

#include "app/desktop_link.h"
#include "app/startup.h"
#include "app/tonnelix_app.h"
#include "playback/media_controls.h"
#include "ui/diagnostics.h"

namespace tonnelix {

std::unique_ptr<QObject> link_to_desktop(TonnelixApp& app) {
    auto media = std::make_unique<MediaControls>(*app.player, media_commands_for(app));
    try {
        media->register_on(QDBusConnection::sessionBus());
    } catch (const std::exception& e) {
        write_diagnostic("Commandes multimédias indisponibles : ", e.what());
        return nullptr;
    }
    return media;
}

}  // namespace tonnelix
