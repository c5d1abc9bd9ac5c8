/*
 * Draws the label through the style with its text shortened afresh at every paint, so a resize
 * leaves no stored copy to update.
 */
#include "ui/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace tonnelix {

QString ElidedLabel::shown_text() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                          shown_text(), foregroundRole());
}

}  // namespace tonnelix
