#pragma once

#include <exception>

#include "desktop/commands.h"

namespace tonnelix {

class Dialogs;
class TonnelixApp;
namespace os {
class EndRequests;
}

// What the commands that are not the player's own do in the running application `app`: the
// actions of its command table (desktop/commands.h).
MediaCommands media_commands_for(TonnelixApp& app);

// Reports a start-up `step` that failed for `e`: the box "Tonnelix ne peut pas démarrer : …"
// (where there is a screen to show it on), then the line on standard error once it is answered;
// returns the process's status, 1.
int report_start_failure(Dialogs& dialogs, const char* step, const std::exception& e);

// Has the system's requests to end take the close handler's road: those heard on the event loop
// as a close, and the session's end at once (close_for_session_end) while its message is handled.
void watch_end_requests(os::EndRequests& ends, TonnelixApp& app);

// The close for a session that ends now: boxes and prompts closed as cancelled, the sound
// stopped, the library checkpointed and closed before it returns, even while a handler runs a
// loop of its own (that one stops at its next step, the library closed under it); the window
// goes once the event loop turns again, if it ever does.
void close_for_session_end(TonnelixApp& app);

// Loads the toolkit's own French (Qt's qtbase_fr), so that its buttons read "Annuler", not
// "Cancel": from the translations folder beside the program (Windows), else Qt's own (Linux).
// False, with nothing changed, when neither holds it. Call once the application exists.
bool load_toolkit_french();

// Runs the program: database, audio output, main window and application, then the event loop.
// Returns 0 once the main window is closed, 1 when the database, the audio output or the
// application cannot be made (reported by report_start_failure, before any main window).
int run_tonnelix(int argc, char** argv);

}  // namespace tonnelix
