/*
 * Paints the logo centred and scaled to the label's present size: the width is fixed, so a layout
 * short of room lowers the height and the picture shrinks with it.
 */
#include "app/logo_label.h"

#include <QPainter>

#include "app/logo.h"

namespace tonnelix {

LogoLabel::LogoLabel(QWidget* parent) : QLabel(parent) {
    setFixedWidth(kLogoSize.width());
    setMaximumHeight(kLogoSize.height());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QSize LogoLabel::sizeHint() const {
    return kLogoSize;
}

QSize LogoLabel::minimumSizeHint() const {
    // With no least height, the layout is free to squeeze the logo.
    return {kLogoSize.width(), 0};
}

QRect LogoLabel::picture_rect() const {
    // A label of 500 x 200 gives a picture of 250 x 200, its left edge at 125.
    const QSize shown = kLogoSize.scaled(size(), Qt::KeepAspectRatio);
    return {QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown};
}

void LogoLabel::paintEvent(QPaintEvent*) {
    const QPixmap picture = pixmap();
    if (picture.isNull()) return;
    QPainter painter(this);
    const QRect target = picture_rect();
    if (target.size() == picture.size()) {
        painter.drawPixmap(target.topLeft(), picture);  // at its own size: pixel for pixel
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, picture);
}

}  // namespace tonnelix
