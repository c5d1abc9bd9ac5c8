#include "ui/guard.h"

namespace tonnelix {

namespace {

std::function<void(std::string_view)>& library_failure_notice() {
    static std::function<void(std::string_view)> notice;
    return notice;
}

std::function<void()>& library_moved_notice() {
    static std::function<void()> notice;
    return notice;
}

}  // namespace

void set_library_failure_notice(std::function<void(std::string_view what)> notice) {
    library_failure_notice() = std::move(notice);
}

void notify_library_failure(std::string_view what) noexcept {
    try {
        if (library_failure_notice()) library_failure_notice()(what);
    } catch (const std::exception& e) {
        report_callback_error("notify_library_failure", e.what());
    } catch (...) {
        report_callback_error("notify_library_failure", "unknown failure");
    }
}

void set_library_moved_notice(std::function<void()> notice) {
    library_moved_notice() = std::move(notice);
}

void notify_library_moved() noexcept {
    try {
        if (library_moved_notice()) library_moved_notice()();
    } catch (const std::exception& e) {
        report_callback_error("notify_library_moved", e.what());
    } catch (...) {
        report_callback_error("notify_library_moved", "unknown failure");
    }
}

}  // namespace tonnelix
