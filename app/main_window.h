#pragma once

#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace tonnelix {

// The main window; the window manager's close request goes to the handler it is given.
class MainWindow final : public QWidget {
    Q_OBJECT
  public:
    MainWindow();

    // Sets what a close request runs instead of closing at once.
    void set_close_handler(std::function<void()> handler) { close_handler_ = std::move(handler); }

    // Keeps the window, its frame included, within `available` (a screen's available area, in
    // the toolkit's pixels): at most that tall, whatever the scaling, and as tall as its widgets
    // ask when that fits. Done at its first showing and whenever its screen or the screen's
    // area changes.
    void fit_within(const QRect& available);

    // True once the window has been shown and is now out of sight: minimised, unmapped, or not
    // exposed on any screen. Before its first showing, false.
    bool out_of_sight() const;

  signals:
    // The window may have come into sight or gone out of it (see out_of_sight).
    void sight_changed();
    // The window became the active one.
    void activated();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fit_to_screen();
    // The frame the window manager puts around the window, or a likely one while it is unknown.
    QMargins frame_margins() const;

    std::function<void()> close_handler_;
    QPointer<QWindow> watched_;            // the toolkit window whose exposure is followed
    bool fitted_ = false;                  // sized to its screen once
    bool squeezed_ = false;                // made shorter than it asks, for want of room
    bool frame_known_ = false;             // fitted with the frame the window manager reported
    QMetaObject::Connection screen_area_;  // the current screen's available area changing
};

}  // namespace tonnelix
