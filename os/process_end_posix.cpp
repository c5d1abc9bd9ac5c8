/*
 * Ends the process through std::exit, which still runs atexit handlers and static destructors.
 */
#include "os/process_end.h"

#include <cstdlib>

namespace tonnelix::os {

void end_process(int status) {
    std::exit(status);
}

}  // namespace tonnelix::os
