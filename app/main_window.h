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
    std::function<void()> close_handler_;
    QPointer<QWindow> watched_;  // the toolkit window whose exposure is followed
};

}  // namespace tonnelix
