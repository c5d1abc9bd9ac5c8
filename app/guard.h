#pragma once

#include <exception>
#include <type_traits>
#include <utility>

#include "app/diagnostics.h"

namespace tonnelix {

// Runs a handler's body so that no failure crosses the event loop: whatever escapes it ends the
// handler there and is reported on standard error, and the program goes on.
template <typename Body>
void guarded(const char* where, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (const std::exception& e) {
        report_callback_error(where, e.what());
    } catch (...) {
        report_callback_error(where, "unknown failure");
    }
}

// Wraps a handler for connecting to a signal: the returned callable runs it through guarded(),
// passing the signal's arguments when the body takes them.
template <typename Body>
auto handler(const char* where, Body body) {
    return [where, body = std::move(body)](auto&&... args) mutable {
        guarded(where, [&] {
            if constexpr (std::is_invocable_v<Body&, decltype(args)...>) {
                body(std::forward<decltype(args)>(args)...);
            } else {
                body();
            }
        });
    };
}

}  // namespace tonnelix
