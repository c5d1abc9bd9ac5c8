#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

namespace tonnelix {

class Busy;
class Player;

// Every command the program takes from outside its own handlers, whatever asks for it: the
// desktop's media controls (MPRIS calls on the session bus), the main window's own keys and the
// player screen's asks, Windows' hot keys (the media keys while another program is in front), and
// what a second start hands over. Each source only translates its input into one of these and
// hands it to the CommandTable, which decides by one set of rules (kCommandRules) and runs it.
enum class Command {
    raise,         // shows and raises the main window
    quit,          // as the window manager's close request
    open,          // a second start's argument, handed over: played, or refused in a box
    open_uri,      // a local audio file the bus names (OpenUri), looked at already: played
    play_pause,    // the loaded track paused or played (MPRIS PlayPause, the play/pause hot key)
    play,          // the loaded track played, or resumed (MPRIS Play)
    toggle_play,   // the window's pause button and key: also starts again the last file asked
                   // for, one that would not play too
    resume,        // the window's play key: resumes, or starts again the last file asked for
    pause,         // pauses what plays
    stop,          // stops what plays
    seek_by,       // moves the track by `seconds` (MPRIS Seek)
    set_position,  // moves the track `text` to `seconds` from its start (MPRIS SetPosition)
    seek_to,       // moves the track to `seconds` (the player screen's slider and keys)
    volume,        // sets the volume to `seconds`, 0 to 1 (MPRIS Volume); outside, ignored
    count
};

// Where a command comes from. No rule reads it: a command is decided alike from every source.
enum class CommandSource { bus, window, hot_keys, hand_over, count };

// What a command needs of the player to have anything to act on.
enum class Needs {
    nothing,
    track,   // a loaded track: playing, paused, or stopped at its end
    stream,  // the track's stream open: playing or paused
};

// What a command does while a handler runs a loop of its own (a box, an import, a drop).
enum class WhileBusy {
    runs,     // it opens nothing: it runs inside the loop as anywhere else
    refused,  // it can start a track, and so open a box ("Impossible de lire le fichier"),
              // which must never open inside another loop: refused (the bus answers "occupé")
    waits,    // kept until no handler runs its loop, the last of its kind alone, then run
};

// The rules one command runs by.
struct CommandRule {
    Command command;
    const char* name;  // the handler's name in a report; the bus member's, for the bus's own
    Needs needs;
    WhileBusy while_busy;
};

// clang-format off
inline constexpr std::array<CommandRule, std::size_t(Command::count)> kCommandRules = {{
    //  command                 name           needs            while_busy
    {Command::raise,        "Raise",       Needs::nothing,  WhileBusy::runs},
    {Command::quit,         "Quit",        Needs::nothing,  WhileBusy::runs},
    {Command::open,         "Open",        Needs::nothing,  WhileBusy::waits},
    {Command::open_uri,     "OpenUri",     Needs::nothing,  WhileBusy::refused},
    {Command::play_pause,   "PlayPause",   Needs::track,    WhileBusy::refused},
    {Command::play,         "Play",        Needs::track,    WhileBusy::refused},
    {Command::toggle_play,  "toggle_play", Needs::nothing,  WhileBusy::refused},
    {Command::resume,       "play",        Needs::nothing,  WhileBusy::refused},
    {Command::pause,        "Pause",       Needs::nothing,  WhileBusy::runs},
    {Command::stop,         "Stop",        Needs::nothing,  WhileBusy::runs},
    {Command::seek_by,      "Seek",        Needs::stream,   WhileBusy::runs},
    {Command::set_position, "SetPosition", Needs::stream,   WhileBusy::runs},
    {Command::seek_to,      "seek_song",   Needs::nothing,  WhileBusy::runs},
    {Command::volume,       "Volume",      Needs::nothing,  WhileBusy::runs},
}};
// clang-format on

// The rules of `command`.
constexpr const CommandRule& rule_of(Command command) {
    return kCommandRules[std::size_t(command)];
}

// The program's state, as the rules read it.
struct CommandState {
    bool busy = false;       // a handler runs a loop of its own
    bool loaded = false;     // a track is loaded
    bool streaming = false;  // its stream is open: playing or paused
};

// What becomes of a command.
enum class Decision {
    run_now,            // run at once
    when_idle,          // run once no handler runs its loop (the last of its kind alone)
    refused_busy,       // refused: a handler runs its loop ("occupé" on the bus)
    nothing_to_act_on,  // dropped: the player has nothing it acts on
};

// The one rule set: what becomes of `command` in `state`, from whatever source.
constexpr Decision decide(Command command, const CommandState& state) {
    const CommandRule& rule = rule_of(command);
    if (rule.needs == Needs::track && !state.loaded) return Decision::nothing_to_act_on;
    if (rule.needs == Needs::stream && !state.streaming) return Decision::nothing_to_act_on;
    if (!state.busy) return Decision::run_now;
    switch (rule.while_busy) {
        case WhileBusy::runs:
            return Decision::run_now;
        case WhileBusy::refused:
            return Decision::refused_busy;
        case WhileBusy::waits:
            break;
    }
    return Decision::when_idle;
}

// One command with what it carries.
struct Order {
    Order() = default;
    // Not explicit: a bare command is an order too ({Command::stop}).
    Order(Command what, double how_far = 0, QString which = {})
        : command(what), seconds(how_far), text(std::move(which)) {}

    Command command = Command::raise;
    double seconds = 0;  // seek_by: the offset; set_position, seek_to: the place; volume: it
    QString text;        // open: the argument; open_uri: the file; set_position: the track's file
};

// What the application does for the commands that are not the player's own.
struct MediaCommands {
    std::function<void()> quit;   // as the window manager's close request
    std::function<void()> raise;  // shows and raises the main window
    // Plays a local audio file that exists and has a known ending, without adding it anywhere.
    std::function<void(const QString& file_path)> open_file;
    // What `tonnelix ARGUMENT` asks of the program already running: plays the file it names as
    // open_file does, or shows the error box.
    std::function<void(const QString& argument)> open_argument;
};

// The one table every command source hands its commands to: it decides by kCommandRules on the
// program's state when a command comes, and runs it on `player` or by the application's
// `actions`. One per application.
class CommandTable final : public QObject {
  public:
    CommandTable(Player& player, Busy& busy, MediaCommands actions, QObject* parent = nullptr);

    Player& player;

    // The state the rules read now.
    CommandState state() const;
    // What becomes of `command` now.
    Decision decide(Command command) const { return tonnelix::decide(command, state()); }

    // Decides `order` and runs it now, keeps it until no handler runs its loop (replacing an
    // earlier one of the same command still kept), or drops it; returns the decision. From the
    // event loop only: the handler that calls it guards it.
    Decision take(const Order& order);
    // For a source that answers its caller before anything runs (a bus call): take()s `order`
    // from the event loop, guarded under its rule's name, once the call under way is answered.
    // A box opened meanwhile refuses it then, as it would have at once.
    void take_later(const Order& order);

  private:
    void run(const Order& order);

    Busy& busy_;
    const MediaCommands actions_;
    // The command of each kind kept until no handler runs its loop.
    std::array<std::optional<Order>, std::size_t(Command::count)> waiting_;
};

}  // namespace tonnelix
