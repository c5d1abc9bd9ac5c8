#include "app/main_window.h"

#include <QCloseEvent>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>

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
        connect(window, &QWindow::screenChanged, this, [this] { fit_to_screen(); });
    }
    // Before the window is mapped, so it never shows taller than the screen first.
    if (!fitted_) fit_to_screen();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The window's exposure is already updated when its expose event is delivered.
    if (event->type() == QEvent::Expose) {
        // The window manager says what its frame takes once the window is mapped (X11).
        if (!frame_known_ && watched_ && !watched_->frameMargins().isNull()) fit_to_screen();
        emit sight_changed();
    }
    return QWidget::eventFilter(watched, event);
}

QMargins MainWindow::frame_margins() const {
    if (windowHandle() && !windowHandle()->frameMargins().isNull()) {
        return windowHandle()->frameMargins();
    }
    // A title bar and thin borders, as most window managers draw them.
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    return {4, title + 4, 4, 4};
}

void MainWindow::fit_to_screen() {
    QScreen* shown_on = screen();
    if (!shown_on) return;
    disconnect(screen_area_);
    screen_area_ =
        connect(shown_on, &QScreen::availableGeometryChanged, this, [this] { fit_to_screen(); });
    frame_known_ = windowHandle() && !windowHandle()->frameMargins().isNull();
    fit_within(shown_on->availableGeometry());
}

void MainWindow::fit_within(const QRect& available) {
    const QMargins frame = frame_margins();
    const int room = available.height() - frame.top() - frame.bottom();
    // Below its layout's minimum nothing would fit anyway: the window manager's to cut then.
    setMaximumHeight(std::max(room, minimumSizeHint().height()));
    const int wanted = std::min(sizeHint().height(), maximumHeight());
    // As tall as it asks, or the room: at the first showing, and later whenever the room grew
    // back for a window it once squeezed, or shrank under it. A height the user chose within
    // the room stays.
    if (!fitted_ || squeezed_ || height() > maximumHeight()) resize(width(), wanted);
    squeezed_ = wanted < sizeHint().height();
    fitted_ = true;
    // Placed by the system so low that its bottom would leave the area: moved up (a window's
    // position is its frame's).
    const int frame_height = height() + frame.top() + frame.bottom();
    const int top = std::max(
        available.top(), std::min(pos().y(), available.top() + available.height() - frame_height));
    if (top != pos().y()) move(pos().x(), top);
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
