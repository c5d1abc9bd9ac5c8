#include "app/event_hook.h"

#include "app/guard.h"

namespace tonnelix {

EventHook::EventHook(QObject* target, QEvent::Type type, const char* name, Handler handler)
    : QObject(target), type_(type), name_(name), handler_(std::move(handler)) {}

void EventHook::attach(QObject* target, QEvent::Type type, const char* name, Handler handler) {
    target->installEventFilter(new EventHook(target, type, name, std::move(handler)));
}

bool EventHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == type_) {
        guarded(name_, [&] { handler_(event); });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tonnelix
