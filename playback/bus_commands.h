#pragma once

#include <array>
#include <cstddef>

namespace tonnelix {

// What the desktop's media controls can ask of the player over the bus.
enum class BusCommand {
    raise,
    quit,
    open,
    open_uri,
    play_pause,
    play,
    pause,
    stop,
    seek,
    set_position,
    volume,
    count
};

// The rules one command runs by. Every command answers its caller first and runs from the event
// loop afterwards, so a box it opens, or a slow step, never holds a bus call (a desktop's media
// widget waits on its answer).
struct BusRule {
    BusCommand command;
    const char* name;  // the member's name on the bus, and the handler's in a report
    // It can start a track, and so open a box ("Impossible de lire le fichier").
    bool starts_track;
    // Answered with the error "occupé" while a handler runs a loop of its own (a box, an import,
    // a drop), and dropped if one began before it ran: it would open its box inside that one.
    bool refused_while_busy;
};

// clang-format off
inline constexpr std::array<BusRule, std::size_t(BusCommand::count)> kBusRules = {{
    //  command                    name           starts_track  refused_while_busy
    {BusCommand::raise,        "Raise",       false,        false},
    {BusCommand::quit,         "Quit",        false,        false},
    // Kept until no handler runs its loop (the last one alone), then played or refused in a box.
    {BusCommand::open,         "Open",        true,         false},
    {BusCommand::open_uri,     "OpenUri",     true,         true},
    {BusCommand::play_pause,   "PlayPause",   true,         true},
    {BusCommand::play,         "Play",        true,         true},
    {BusCommand::pause,        "Pause",       false,        false},
    {BusCommand::stop,         "Stop",        false,        false},
    {BusCommand::seek,         "Seek",        false,        false},
    {BusCommand::set_position, "SetPosition", false,        false},
    {BusCommand::volume,       "Volume",      false,        false},
}};
// clang-format on

// The rules of `command`.
constexpr const BusRule& rule_of(BusCommand command) {
    return kBusRules[std::size_t(command)];
}

}  // namespace tonnelix
