#pragma once

namespace tonnelix {

// Runs the program: database, audio output, main window and application, then the event loop.
// Returns 0 once the main window is closed, non-zero when the database or audio step fails (with a
// report on standard error, before any window exists).
int run_tonnelix(int argc, char** argv);

}  // namespace tonnelix
