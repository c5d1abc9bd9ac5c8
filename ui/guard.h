#pragma once

#include <exception>
#include <string_view>
#include <type_traits>
#include <utility>

#include "store/errors.h"
#include "ui/diagnostics.h"

namespace tonnelix {

// Runs a handler's body so that no failure crosses the event loop: whatever escapes it ends the
// handler there and is reported on standard error, and the program goes on. A library's failure
// is then told to that library's observer.
template <typename Body>
void guarded(const char* where, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (const LibraryMoved& e) {
        report_callback_error(where, e.what());
        if (e.observer) e.observer->library_file_moved();
    } catch (const DatabaseError& e) {
        report_callback_error(where, e.what());
        if (e.observer) e.observer->library_failed(e.what(), e.access);
    } catch (const std::exception& e) {
        report_callback_error(where, e.what());
    } catch (...) {
        report_callback_error(where, "unknown failure");
    }
}

// Calls `body` with the arguments when it takes them, else with none.
template <typename Body, typename... Args>
void call_with_what_it_takes(Body& body, Args&&... args) {
    if constexpr (std::is_invocable_v<Body&, Args...>) {
        body(std::forward<Args>(args)...);
    } else {
        body();
    }
}

// Wraps a handler for connecting to a signal: the returned callable runs it through guarded(),
// passing the signal's arguments when the body takes them.
template <typename Body>
auto handler(const char* where, Body body) {
    // Constrained, so the toolkit's probing of how many arguments it takes fails cleanly.
    return [ where, body = std::move(body) ](auto&&... args) mutable requires(
        std::is_invocable_v<Body&, decltype(args)...> || std::is_invocable_v<Body&>) {
        guarded(where,
                [&] { call_with_what_it_takes(body, std::forward<decltype(args)>(args)...); });
    };
}

}  // namespace tonnelix
