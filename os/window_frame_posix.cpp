/*
 * Leaves window frames as they are: the bodies are empty.
 */
#include "os/window_frame.h"

namespace tonnelix::os {

void darken_frame(std::uintptr_t) {}

void let_others_come_to_front() {}

}  // namespace tonnelix::os
