#pragma once

class QWidget;

namespace tonnelix {

class CommandTable;
class PlayerScreen;

// The main window's own commands, handed to `commands`: the keyboard's media keys anywhere in
// `window` (play, pause, play/pause, stop) and what the player `screen` asks (its pause button
// and Space, its slider and seek keys). For the window's life.
void bind_window_keys(QWidget* window, PlayerScreen& screen, CommandTable& commands);

}  // namespace tonnelix
