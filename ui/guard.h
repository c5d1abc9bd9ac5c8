#pragma once

#include <exception>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "store/errors.h"
#include "ui/diagnostics.h"

namespace tonnelix {

// Sets who tells the user that the library could not be written (an error box, for the program);
// an empty function for none. A failure of the database that escapes a handler goes there as
// well as to the callback report.
void set_library_failure_notice(std::function<void(std::string_view what)> notice);

// Tells the user, through the notice set, that the library could not be written; never throws.
void notify_library_failure(std::string_view what) noexcept;

// Sets who follows the library to its path when the file it had open has gone from there (the
// program: a box, and the file at the path opened); an empty function for none.
void set_library_moved_notice(std::function<void()> notice);

// Tells, through the notice set, that the library's file has gone from its path; never throws.
void notify_library_moved() noexcept;

// Runs a handler's body so that no failure crosses the event loop: whatever escapes it ends the
// handler there and is reported on standard error, and the program goes on.
template <typename Body>
void guarded(const char* where, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (const LibraryMoved& e) {
        report_callback_error(where, e.what());
        notify_library_moved();
    } catch (const DatabaseError& e) {
        report_callback_error(where, e.what());
        notify_library_failure(e.what());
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
