#pragma once

#include "playback/media_controls.h"

namespace tonnelix {

class TonnelixApp;

// What the desktop's media controls ask of the running application `app`.
MediaCommands media_commands_for(TonnelixApp& app);

// Runs the program: database, audio output, main window and application, then the event loop.
// Returns 0 once the main window is closed, non-zero when the database or audio step fails (with a
// report on standard error, before any window exists).
int run_tonnelix(int argc, char** argv);

}  // namespace tonnelix
