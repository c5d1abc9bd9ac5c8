#pragma once

#include <QEvent>
#include <QKeyCombination>
#include <QMouseEvent>
#include <QObject>
#include <functional>
#include <initializer_list>
#include <vector>

namespace tonnelix {

// Runs a handler for one kind of event on one widget, through the handler guard. The handler
// returns true to keep the event from the widget (a right press that must not select, say).
class EventHook final : public QObject {
  public:
    using Handler = std::function<bool(QEvent*)>;

    // Hooks `handler` to events of `type` on `target`; the hook lives as long as the target.
    static void attach(QObject* target, QEvent::Type type, const char* name, Handler handler);

    // Hooks `handler` to mouse events of `type` with `button` only; `consume` keeps those events
    // from the widget (a right press that must not move the selection).
    static void on_mouse(QObject* target, QEvent::Type type, Qt::MouseButton button,
                         const char* name, std::function<void(QMouseEvent*)> handler,
                         bool consume = false);

    // Hooks `action` to key presses on `target` that match one of `keys` (a key with its
    // modifiers; the keypad's own modifier is ignored, so both Enter keys count alike). Matching
    // presses are consumed.
    static void on_keys(QObject* target, std::initializer_list<QKeyCombination> keys,
                        const char* name, std::function<void()> action);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    EventHook(QObject* target, QEvent::Type type, const char* name, Handler handler);

    QEvent::Type type_;
    const char* name_;
    Handler handler_;
};

}  // namespace tonnelix
