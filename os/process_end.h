#pragma once

namespace tonnelix::os {

// Ends this process with `status`, once the program has closed all it holds (its library, its
// socket, its windows): what returning from main does on Linux. On Windows, once the standard
// streams are flushed, nothing more runs: the C++ runtime's own exit in its DLL (libstdc++ on
// winpthreads) hangs now and then on a lock of a thread already gone, and the window has closed
// by then, so the process would linger unseen.
[[noreturn]] void end_process(int status);

}  // namespace tonnelix::os
