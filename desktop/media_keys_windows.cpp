#include "desktop/media_keys.h"

#include "desktop/commands.h"
#include "os/media_keys.h"
#include "playback/player.h"
#include "ui/diagnostics.h"
#include "ui/guard.h"

namespace tonnelix {

namespace {

// The hot keys, held while a track is loaded; each press is a command, decided by the table as
// MPRIS's PlayPause and Stop are.
class HotKeys final : public QObject {
  public:
    explicit HotKeys(CommandTable& commands)
        : commands_(commands), keys_([this](os::MediaKey key) { on_key(key); }) {
        // The keys are the player's only while a track is loaded: otherwise a browser or another
        // player in front gets them.
        connect(&commands.player, &Player::statusChanged, this, [this](Player::Status status) {
            guarded("media_keys", [&] { hold_keys(status); });
        });
        hold_keys(commands.player.status());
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

    void on_key(os::MediaKey key) {
        guarded("media_key", [&] {
            commands_.take({key == os::MediaKey::stop ? Command::stop : Command::play_pause});
        });
    }

    CommandTable& commands_;
    os::MediaKeys keys_;
};

}  // namespace

std::unique_ptr<QObject> take_media_keys(CommandTable& commands) {
    try {
        return std::make_unique<HotKeys>(commands);
    } catch (const std::exception& e) {
        write_diagnostic("Commandes multimédias indisponibles : ", e.what());
        return nullptr;
    }
}

}  // namespace tonnelix
