#pragma once

#include <functional>

namespace tonnelix {

// Runs the program: database, audio output, main window and application, then the event loop.
// Returns 0 once the main window is closed, non-zero when the database or audio step fails (with a
// report on standard error, before any window exists).
// `on_running`, when given, runs once the window is shown and the event loop has started (start-up
// measurements use it to leave at that point).
int run_tonnelix(int argc, char** argv, const std::function<void()>& on_running = {});

}  // namespace tonnelix
