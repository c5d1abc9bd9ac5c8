#pragma once

#include <QApplication>

namespace tonnelix {

// The application object of the toolkit, with a last line of defence: a failure that escapes an
// event's handling is reported on standard error instead of crossing the event loop.
class GuardedApplication final : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tonnelix
