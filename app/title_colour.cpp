// TonnelixApp's members for the welcome title's colour chain, with the colours it draws.

#include "app/title_colour.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>

#include "app/tonnelix_app.h"
#include "ui/guard.h"

namespace tonnelix {

QString colour_text(int red, int green, int blue) {
    auto hex = [](int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')); };
    return QLatin1Char('#') + hex(red) + hex(green) + hex(blue);
}

QString random_title_colour(std::mt19937& rng) {
    std::uniform_int_distribution<int> channel(128, 255);
    int red = channel(rng);
    int green = channel(rng);
    int blue = channel(rng);
    return colour_text(red, green, blue);
}

void TonnelixApp::animate_title_multicolor() {
    QPalette palette = title_label->palette();
    palette.setColor(QPalette::WindowText, QColor(random_title_colour(colour_rng_)));
    title_label->setPalette(palette);
    if (!title_in_sight()) {
        // A timer that wakes the process for a title no one sees costs battery all day;
        // show_library, or the window coming back into sight, starts the chain again.
        title_resting_ = true;
        if (title_timer_) title_timer_->stop();  // a run came early: none is left waiting
        return;
    }
    if (!title_timer_) {
        // One timer on the label, so the chain ends with the window, started again at the end of
        // each run: the chain never runs twice over, and a test can step it.
        title_timer_ = new QTimer(title_label);
        title_timer_->setObjectName(QStringLiteral("title_timer"));
        title_timer_->setSingleShot(true);
        QObject::connect(
            title_timer_, &QTimer::timeout, title_label,
            handler("animate_title_multicolor", [this] { animate_title_multicolor(); }));
    }
    title_timer_->start(150);
}

bool TonnelixApp::title_in_sight() const {
    return main_frame->isVisibleTo(root) && !root->out_of_sight();
}

void TonnelixApp::wake_title() {
    if (!title_resting_ || !title_in_sight()) return;
    title_resting_ = false;
    animate_title_multicolor();  // at once, then every 150 ms again
}

}  // namespace tonnelix
