// TonnelixApp's members for the player screen: placing it in the main window, taking what the
// user asks of it, and saying in a box why a track would not play.

#include <QBoxLayout>

#include "app/tonnelix_app.h"
#include "playback/player.h"
#include "playback/player_screen.h"
#include "ui/diagnostics.h"
#include "ui/dialogs.h"
#include "ui/guard.h"

namespace tonnelix {

void TonnelixApp::build_player_screen() {
    player_frame = new PlayerScreen(*player, root);
    root->layout()->addWidget(player_frame);
    // Its pause button and slider are commands like the window's keys (desktop/window_keys.h).
    QObject::connect(player_frame, &PlayerScreen::library_asked, root,
                     handler("show_library", [this] { show_library(); }));
}

void TonnelixApp::report_player_failures() {
    QObject::connect(
        player.get(), &Player::failed, root,
        handler("play_song", [this](const QString& file_path, const QString& reason) {
            // The box names the file; the terminal also says why it would not play.
            write_diagnostic("Impossible de lire le fichier : ",
                             (file_path + QStringLiteral(" : ") + reason).toStdString());
            // The refusal comes from the sound thread, maybe while another box is up: this one
            // waits for it rather than open inside it.
            busy.when_idle([this, file_path] {
                guarded("play_song", [&] {
                    if (!root) return;
                    dialogs.error(
                        root, QStringLiteral("Impossible de lire le fichier : %1").arg(file_path));
                });
            });
        }));
    QObject::connect(player.get(), &Player::outputLost, root,
                     handler("output_lost", [this](const QString& reason) {
                         write_diagnostic("Sortie audio perdue : ", reason.toStdString());
                         dialogs.error(
                             root, QStringLiteral("La sortie audio a été perdue : %1").arg(reason));
                     }));
    QObject::connect(player.get(), &Player::outputUnavailable, root,
                     handler("output_unavailable", [this](const QString& reason) {
                         write_diagnostic("Sortie audio indisponible : ", reason.toStdString());
                         dialogs.error(
                             root,
                             QStringLiteral("La sortie audio est indisponible : %1").arg(reason));
                     }));
}

}  // namespace tonnelix
