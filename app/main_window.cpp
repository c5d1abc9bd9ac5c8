#include "app/main_window.h"

#include <QCloseEvent>
#include <QWindow>

#include "ui/guard.h"

namespace tonnelix {

MainWindow::MainWindow() {
    setObjectName(QStringLiteral("root"));
}

bool MainWindow::out_of_sight() const {
    const QWindow* window = windowHandle();
    if (!window) return false;
    return isMinimized() || !window->isExposed();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) emit sight_changed();
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) emit activated();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Exposure is the toolkit window's alone: it changes with no event to the widget.
    if (QWindow* window = windowHandle(); window && window != watched_) {
        window->installEventFilter(this);
        watched_ = window;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The window's exposure is already updated when its expose event is delivered.
    if (event->type() == QEvent::Expose) emit sight_changed();
    return QWidget::eventFilter(watched, event);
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
