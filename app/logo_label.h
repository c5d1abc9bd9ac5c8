#pragma once

#include <QLabel>

namespace tonnelix {

// The logo's label: the picture at its full size (kLogoSize) while the window has the room, drawn
// smaller with its proportions kept when the screen is too short for it, so that the list and the
// buttons below stay in sight. Its pixmap stays the full-size picture.
class LogoLabel final : public QLabel {
    Q_OBJECT
  public:
    explicit LogoLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the picture is drawn now, in the label's own coordinates.
    QRect picture_rect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tonnelix
