/*
 * Leaves standard output and error as the process received them.
 */
#include "os/standard_streams.h"

namespace tonnelix::os {

void answer_on_starting_console() {}

void log_when_unseen(const std::filesystem::path&, std::uintmax_t) {}

}  // namespace tonnelix::os
