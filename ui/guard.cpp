/*
 * Holds one process-wide callback for each of two library events, a failure and a move, and runs
 * it when that event is notified. Setting a notice replaces the earlier one, and an empty function
 * switches it off. Whatever a notice throws is caught and reported here, since the notifiers are
 * noexcept and an escaping exception would end the program.
 */
#include "ui/guard.h"

namespace tonnelix {

namespace {

// A function-local static is built on first use, so it is ready whatever the initialisation order
// of other static objects.
std::function<void(std::string_view)>& library_failure_notice() {
    static std::function<void(std::string_view)> notice;
    return notice;
}

std::function<void()>& library_moved_notice() {
    static std::function<void()> notice;
    return notice;
}

// Runs a notice, when one is set, with nothing escaping it: it runs inside a handler's report.
template <typename Notice, typename... Args>
void tell(const char* where, const Notice& notice, Args... args) noexcept {
    try {
        if (notice) notice(args...);
    } catch (const std::exception& e) {
        report_callback_error(where, e.what());
    } catch (...) {
        report_callback_error(where, "unknown failure");
    }
}

}  // namespace

void set_library_failure_notice(std::function<void(std::string_view what)> notice) {
    library_failure_notice() = std::move(notice);
}

void notify_library_failure(std::string_view what) noexcept {
    tell("notify_library_failure", library_failure_notice(), what);
}

void set_library_moved_notice(std::function<void()> notice) {
    library_moved_notice() = std::move(notice);
}

void notify_library_moved() noexcept {
    tell("notify_library_moved", library_moved_notice());
}

}  // namespace tonnelix
