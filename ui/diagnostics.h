#pragma once

#include <string_view>

namespace tonnelix {

// Writes one diagnostic line (a fixed prefix ending in " : " and the failure's text) to standard
// output and flushes it at once.
void write_diagnostic(std::string_view prefix, std::string_view text);

// Writes the report of a failure that escaped the handler `where` to standard error.
void report_callback_error(std::string_view where, std::string_view what);

}  // namespace tonnelix
