#include "app/desktop_link.h"
#include "app/hand_over.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "app/startup.h"
#include "app/tonnelix_app.h"
#include "os/media_keys.h"
#include "os/window_frame.h"
#include "playback/player.h"
#include "ui/diagnostics.h"
#include "ui/guard.h"

namespace tonnelix {

namespace {

// Gives every top-level window of the program a dark frame, as it is shown: the main window,
// the playlists' windows and the boxes.
class DarkFrames final : public QObject {
  public:
    explicit DarkFrames(QObject* parent) : QObject(parent) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible()) os::darken_frame(window->winId());
        }
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow()) os::darken_frame(widget->winId());
        }
        return false;
    }
};

// The running program's side: the media keys. A second start reaches it through the claim on
// its library (os/instance_claim.h).
class WindowsDesktopLink final : public QObject {
  public:
    explicit WindowsDesktopLink(TonnelixApp& app)
        : app_(app),
          commands_(media_commands_for(app)),
          keys_([this](os::MediaKey key) { on_key(key); }) {
        new DarkFrames(this);
        // The keys are the player's only while a track is loaded: otherwise a browser or another
        // player in front gets them.
        connect(app.player.get(), &Player::statusChanged, this, [this](Player::Status status) {
            guarded("media_keys", [&] { hold_keys(status); });
        });
        hold_keys(app.player->status());
    }

  private:
    void hold_keys(Player::Status status) {
        if (status == Player::Status::stopped) {
            if (keys_.held() == 0) return;
            keys_.give_back();
            write_diagnostic("Touches multimédias rendues aux autres programmes : ",
                             "lecture/pause, arrêt");
            return;
        }
        if (keys_.held() == 2) return;
        const std::string refused = keys_.take();
        if (refused.empty()) {
            write_diagnostic("Touches multimédias prises par Tonnelix : ", "lecture/pause, arrêt");
        } else {
            write_diagnostic("Touches multimédias tenues par un autre programme : ", refused);
        }
    }

    // As MPRIS's PlayPause and Stop: play/pause needs a track, and waits out a box or an import.
    void on_key(os::MediaKey key) {
        guarded("media_key", [&] {
            Player& player = *app_.player;
            if (key == os::MediaKey::stop) {
                player.stop();
            } else if (player.has_track() && !commands_.busy()) {
                player.toggle();
            }
        });
    }

    TonnelixApp& app_;
    const MediaCommands commands_;
    os::MediaKeys keys_;
};

}  // namespace

std::unique_ptr<QObject> link_to_desktop(TonnelixApp& app) {
    try {
        return std::make_unique<WindowsDesktopLink>(app);
    } catch (const std::exception& e) {
        write_diagnostic("Commandes multimédias indisponibles : ", e.what());
        return nullptr;
    }
}

bool hand_to_running_tonnelix(const QString&) {
    // No session bus: the claim on the library carries a second start's file instead.
    return false;
}

}  // namespace tonnelix
