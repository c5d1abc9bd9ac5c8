#pragma once

#include <QWidget>
#include <functional>

namespace tonnelix {

// The main window; the window manager's close request goes to the handler it is given.
class MainWindow final : public QWidget {
    Q_OBJECT
  public:
    MainWindow();

    // Sets what a close request runs instead of closing at once.
    void set_close_handler(std::function<void()> handler) { close_handler_ = std::move(handler); }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    std::function<void()> close_handler_;
};

}  // namespace tonnelix
