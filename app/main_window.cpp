#include "app/main_window.h"

#include <QCloseEvent>

#include "ui/guard.h"

namespace tonnelix {

MainWindow::MainWindow() {
    setObjectName(QStringLiteral("root"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!close_handler_) {
        QWidget::closeEvent(event);
        return;
    }
    // The handler destroys the window itself, once the event has returned.
    event->ignore();
    guarded("on_close", close_handler_);
}

}  // namespace tonnelix
