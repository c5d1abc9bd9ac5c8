#pragma once

#include <QPointer>
#include <QWidget>

namespace tonnelix {

// Where the keyboard focus is when this is made: a control, and through it its window.
class FocusReturn {
  public:
    FocusReturn();

    // Gives the focus back to that control and activates its window, when it is still shown;
    // nothing otherwise.
    void give_back() const;

  private:
    QPointer<QWidget> control_;
};

// Gives the focus back, when it goes out of scope, to the control that had it when it was made:
// a modal dialog that closes leaves the user where they were.
class FocusKept {
  public:
    FocusKept() = default;
    ~FocusKept() { where_.give_back(); }
    FocusKept(const FocusKept&) = delete;
    FocusKept& operator=(const FocusKept&) = delete;

  private:
    FocusReturn where_;
};

// Once `window` has closed, gives the focus back to the control that has it now, in whichever
// window that is.
void return_focus_when_closed(QWidget* window);

}  // namespace tonnelix
