/*
 * Decides each order by the rule table and the state read at that moment, then runs it on the
 * player or through the application's callbacks. take() decides at once, while take_later() does
 * so from a zero timer. An order that must wait sits in its command's slot until Busy calls back,
 * and then runs without being decided again.
 */
#include "desktop/commands.h"

#include <QPointer>
#include <QTimer>
#include <utility>

#include "playback/player.h"
#include "ui/busy.h"
#include "ui/guard.h"

namespace tonnelix {

CommandTable::CommandTable(Player& model, Busy& busy, MediaCommands actions, QObject* parent)
    : QObject(parent), player(model), busy_(busy), actions_(std::move(actions)) {}

CommandState CommandTable::state() const {
    // Filled by position from three bools, so a swapped pair would still compile.
    return {busy_.active(), player.has_track(), player.playing()};
}

Decision CommandTable::take(const Order& order) {
    const Decision decision = decide(order.command);
    switch (decision) {
        case Decision::run_now:
            run(order);
            break;
        case Decision::when_idle: {
            std::optional<Order>& kept = waiting_[std::size_t(order.command)];
            const bool already = kept.has_value();
            kept = order;  // the last one alone
            // A filled slot already has its callback: of two Opens during a box, for a and then b,
            // one callback runs b.
            if (already) break;
            busy_.when_idle([self = QPointer<CommandTable>(this), command = order.command] {
                if (!self) return;
                // Emptied before the run, so an order that comes meanwhile registers a callback of
                // its own.
                std::optional<Order> last = std::exchange(self->waiting_[std::size_t(command)], {});
                if (last) self->run(*last);
            });
            break;
        }
        case Decision::refused_busy:
        case Decision::nothing_to_act_on:
            break;
    }
    return decision;
}

void CommandTable::take_later(const Order& order) {
    // The order is copied because the caller's may be gone by then, and with this as context the
    // timer dies with the table.
    QTimer::singleShot(
        0, this, [this, order] { guarded(rule_of(order.command).name, [&] { take(order); }); });
}

void CommandTable::run(const Order& order) {
    switch (order.command) {
        case Command::raise:
            actions_.raise();
            return;
        case Command::quit:
            actions_.quit();
            return;
        case Command::open:
            actions_.open_argument(order.text);
            return;
        case Command::open_uri:
            actions_.open_file(order.text);
            return;
        case Command::play_pause:
        case Command::toggle_play:
            player.toggle();
            return;
        case Command::play:
        case Command::resume:
            player.play_or_resume();
            return;
        case Command::pause:
            player.pause();
            return;
        case Command::stop:
            player.stop();
            return;
        case Command::seek_by:
            // In seconds as a real number, so no offset overflows; clamped at 0 by the player.
            player.seek_to(player.position() + order.seconds);
            return;
        case Command::set_position:
            // Of the track it names only, and within it.
            if (player.file_path() != order.text) return;
            // Out of range is dropped, not clamped: in a 200 s track, 250 leaves the position
            // alone.
            if (order.seconds < 0 || order.seconds > player.length()) return;
            player.seek_to(order.seconds);
            return;
        case Command::seek_to:
            player.seek_to(order.seconds);
            return;
        case Command::volume:
            player.set_volume(order.seconds);  // outside 0..1 (or not a number): ignored
            return;
        case Command::count:
            break;
    }
}

}  // namespace tonnelix
