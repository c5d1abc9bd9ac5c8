#include "app/title_colour.h"

#include <QLabel>
#include <QTimer>

#include "app/guard.h"
#include "app/tonnelix_app.h"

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
    // Scheduled at the end of the run, on the label, so the chain ends with the window.
    QTimer::singleShot(150, title_label,
                       handler("animate_title_multicolor", [this] { animate_title_multicolor(); }));
}

}  // namespace tonnelix
