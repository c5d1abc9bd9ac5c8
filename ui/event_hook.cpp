/*
 * Turns handlers into event filters owned by the object they watch. on_mouse and on_keys wrap a
 * narrower handler in a test and hand it to attach, which installs the hook; eventFilter then
 * calls it for events of its type, and the answer decides whether the target sees the event.
 */
#include "ui/event_hook.h"

#include <QKeyEvent>
#include <algorithm>

#include "ui/guard.h"

namespace tonnelix {

// Keeps the pointer `name`, not its text, so it must outlive the hook, as a literal does.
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
        if (mouse->button() != button) return false;
        handler(mouse);
        return consume;
    });
}

void EventHook::on_keys(QObject* target, std::initializer_list<QKeyCombination> keys,
                        const char* name, std::function<void()> action) {
    attach(target, QEvent::KeyPress, name,
           [keys = std::vector<QKeyCombination>(keys), action = std::move(action)](QEvent* event) {
               auto* key = static_cast<QKeyEvent*>(event);
               // The other modifiers must match exactly: Ctrl+Enter does not match a plain Enter.
               const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier,
                                             Qt::Key(key->key()));
               if (std::find(keys.begin(), keys.end(), pressed) == keys.end()) return false;
               action();
               return true;
           });
}

bool EventHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != type_) return QObject::eventFilter(watched, event);
    // Stays false until the handler answers, so the event goes on to the target by default.
    bool consumed = false;
    guarded(name_, [&] { consumed = handler_(event); });
    return consumed;
}

}  // namespace tonnelix
