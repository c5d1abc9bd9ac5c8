#include "ui/diagnostics.h"

#include <cstdio>
#include <string>

namespace tonnelix {

void write_diagnostic(std::string_view prefix, std::string_view text) {
    // One line whatever the text: a library's message on Windows ends in the system's own line end.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::string line;
    line.reserve(prefix.size() + text.size() + 1);
    line.append(prefix).append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void report_callback_error(std::string_view where, std::string_view what) {
    std::string line = "Exception in Tonnelix callback ";
    line.append(where).append(": ").append(what).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace tonnelix
