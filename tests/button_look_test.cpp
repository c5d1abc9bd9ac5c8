// The push buttons of the dark look under each style the toolkit offers here: the keyboard
// focus's frame keeps clear of the text, which is drawn whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <memory>
#include <vector>

#include "ui/look.h"

namespace tonnelix {
namespace {

// The button drawn by its style as it is, or with the keyboard focus.
QImage drawn(QPushButton* button, bool focused) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.state &= ~QStyle::State_HasFocus;
    if (focused) option.state |= QStyle::State_HasFocus;
    QImage image(button->size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(button->font());  // as the button's own painter has it
    button->style()->drawControl(QStyle::CE_PushButton, &option, &painter, button);
    return image;
}

// The pixels where two drawings differ.
std::vector<QPoint> differences(const QImage& a, const QImage& b) {
    std::vector<QPoint> out;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) out.emplace_back(x, y);
        }
    }
    return out;
}

struct ButtonCase {
    const char* name;
    const char* text;
    int points, chars, lines;
    QStringList later = {};  // the texts it shows later, in the same size
};

void PrintTo(const ButtonCase& c, std::ostream* out) {
    *out << c.name;
}

class ButtonLookTest : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonLookTest, TheFocusFrameNeverTouchesTheTextUnderAnyStyle) {
    const ButtonCase& c = GetParam();
    for (const QString& name : QStyleFactory::keys()) {
        std::unique_ptr<QStyle> style(QStyleFactory::create(name));
        ASSERT_NE(style, nullptr);
        QFrame frame;
        frame.setStyle(style.get());
        look::paint_dark(&frame);
        QPushButton* button = look::push_button(QString::fromUtf8(c.text), c.points, c.chars,
                                                c.lines, &frame, c.later);
        button->setStyle(style.get());
        frame.ensurePolished();
        button->ensurePolished();
        QStringList texts = c.later;
        texts << QString::fromUtf8(c.text);
        for (const QString& text : texts) {
            const std::string where = name.toStdString() + ", " + text.toStdString();
            button->setText(QString());
            const QImage bare = drawn(button, false);
            button->setText(text);
            const QImage plain = drawn(button, false);
            const std::vector<QPoint> glyphs = differences(bare, plain);
            ASSERT_FALSE(glyphs.empty()) << where;
            QRect ink;
            for (const QPoint& p : glyphs) ink |= QRect(p, QSize(1, 1));

            // Whole: the text's ink keeps off the button's sides, where a cut would end it.
            EXPECT_GE(ink.left(), 4) << where;
            EXPECT_LE(ink.right(), button->width() - 5) << where;
            // The focus frame, where the style puts it and as it is drawn, keeps two pixels off it.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            const QRect focus =
                button->style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, button);
            EXPECT_TRUE(focus.adjusted(2, 2, -2, -2).contains(ink))
                << where << ": the focus frame " << focus.x() << "," << focus.y() << " "
                << focus.width() << "x" << focus.height() << " cuts the text at " << ink.x() << ","
                << ink.y() << " " << ink.width() << "x" << ink.height();
            int nearest = 1 << 20;
            for (const QPoint& f : differences(plain, drawn(button, true))) {
                for (const QPoint& g : glyphs) {
                    nearest = std::min(nearest,
                                       std::max(std::abs(f.x() - g.x()), std::abs(f.y() - g.y())));
                }
            }
            EXPECT_GE(nearest, 2) << where << ": the focus frame touches the text";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ButtonLookTest,
    ::testing::Values(ButtonCase{"Import", "Importer des chansons", 16, 20, 2},
                      ButtonCase{"CreatePlaylist", "Créer une Playlist", 12, 20, 2},
                      ButtonCase{"ViewPlaylists", "Voir mes Playlists", 12, 20, 2},
                      ButtonCase{"GoToPlayer", "Aller au lecteur", 12, 20, 2},
                      ButtonCase{"Back", "Retour à la bibliothèque", 15, 20, 2},
                      ButtonCase{"PlayPause", "Pause", 12, 10, 2, {"Reprendre", "Play"}},
                      // Windows' Arial averages narrower characters than Liberation Sans: there
                      // "Importer des chansons" is longer than its box of 20 average characters.
                      ButtonCase{"TextLongerThanItsBox", "Importer des chansons", 16, 15, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tonnelix
