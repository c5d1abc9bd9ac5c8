/*
 * Lets a plain function handle one type of event on an object, through an event filter that is the
 * target's child and so is deleted with it. on_mouse() narrows attach() to a single button.
 */
#include "app/event_hook.h"

#include "app/guard.h"

namespace tonnelix {

EventHook::EventHook(QObject* target, QEvent::Type type, const char* name, Handler handler)
    : QObject(target), type_(type), name_(name), handler_(std::move(handler)) {}

void EventHook::attach(QObject* target, QEvent::Type type, const char* name, Handler handler) {
    target->installEventFilter(new EventHook(target, type, name, std::move(handler)));
}

void EventHook::on_mouse(QObject* target, QEvent::Type type, Qt::MouseButton button,
                         const char* name, std::function<void(QMouseEvent*)> handler,
                         bool consume) {
    attach(target, type, name, [button, consume, handler = std::move(handler)](QEvent* event) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Another button's event goes on to the target.
        if (mouse->button() != button) return false;
        handler(mouse);
        return consume;
    });
}

bool EventHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != type_) return QObject::eventFilter(watched, event);
    // Stays false when the handler throws, so the target still gets the event.
    bool consumed = false;
    guarded(name_, [&] { consumed = handler_(event); });
    return consumed;
}

}  // namespace tonnelix
