/*
 * Builds and styles the widgets of the dark look, sizing them in characters and text lines of
 * their own font rather than in fixed pixels. The list and button sizes all start from text_box(),
 * to which each caller adds its frame or border. Colours come from the header's constants, through
 * the palette for a widget's own background and through style sheets for buttons, lists, fields
 * and menus. Screens and windows are put together from these parts, with gaps coming from place()
 * because stacked_layout() sets no spacing.
 */
#include "ui/look.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QFrame>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

#include "ui/focus_return.h"

namespace tonnelix::look {

QFont arial(int points, bool bold) {
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    return font;
}

// With an average width of 7 and a line spacing of 16, 20 characters by 2 lines give 140 by 32
// pixels.
QSize text_box(const QFont& font, int chars, int lines) {
    QFontMetrics metrics(font);
    return {chars * metrics.averageCharWidth(), lines * metrics.lineSpacing()};
}

namespace {

// The dark look's buttons: their border and horizontal padding, in pixels, and the room kept
// between the text and the padding's inner edge, where the Windows styles draw the focus frame.
constexpr int kButtonBorder = 1;
// The style sheet and the width calculation in push_button() both read this, so the padding drawn
// and the room reserved for it stay equal.
constexpr int kButtonPadding = 12;
constexpr int kFocusRoom = 6;

}  // namespace

QPushButton* push_button(const QString& text, int points, int chars, int lines, QWidget* parent,
                         const QStringList& later) {
    auto* button = new QPushButton(text, parent);
    button->setFont(arial(points));
    // A little room around the text box for the border, as a toolkit button has.
    QSize size = text_box(button->font(), chars, lines) + QSize(8, 6);
    const QFontMetrics metrics(button->font());
    QStringList texts = later;
    texts << text;
    for (const QString& shown : texts) {
        // The extra is 2 * (1 + 12 + 6) = 38 pixels, so a text 100 pixels wide needs a 138 pixel
        // button. The widest of all the texts wins, because the size is fixed below and a later
        // text could not widen it.
        const int needed =
            metrics.horizontalAdvance(shown) + 2 * (kButtonBorder + kButtonPadding + kFocusRoom);
        size.setWidth(std::max(size.width(), needed));
    }
    button->setFixedSize(size);
    return button;
}

void size_list(QAbstractScrollArea* list, int chars, int lines) {
    const int frame = 2 * list->frameWidth();
    // With `lines` at 0 the box is still measured for one line, but only its width is used.
    const QSize box = text_box(list->font(), chars, std::max(lines, 1)) + QSize(frame, frame);
    if (lines > 0) {
        list->setFixedSize(box);
    } else {
        list->setFixedWidth(box.width());
    }
}

// The height for `lines` is only returned, not applied: the caller has to use it when sizing the
// window. The list itself gets just the minimum and an expanding policy.
QSize size_growing_list(QAbstractScrollArea* list, int chars, int lines, int fewest) {
    const int frame = 2 * list->frameWidth();
    const QSize wanted = text_box(list->font(), chars, lines) + QSize(frame, frame);
    list->setFixedWidth(wanted.width());
    list->setMinimumHeight(text_box(list->font(), chars, fewest).height() + frame);
    // Lifts the limit that an earlier fixed height, such as one from size_list(), would have left.
    list->setMaximumHeight(QWIDGETSIZE_MAX);
    list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return wanted;
}

void paint_dark_background(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(kBackground));
    widget->setPalette(palette);
    // Without this a plain child widget would not fill its background from the palette.
    widget->setAutoFillBackground(true);
}

// The focus rule writes its 1px border out, so a change of kButtonBorder has to be made there as
// well, or buttons would shift on gaining focus.
QString dark_style_sheet() {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: %6px solid #3c3c3c; padding: 5px "
               "%7px; border-radius: 3px; }"
               "QPushButton:hover { background: #343434; }"
               "QPushButton:pressed { background: #1c1c1c; }"
               // The keyboard's focus shows on the dark look too; the frame keeps its width.
               "QPushButton:focus { border: 1px solid %5; }"
               "QListView, QLineEdit { background: %3; color: %4; border: 2px solid %3; }"
               "QListView:focus, QLineEdit:focus { border: 2px solid %5; }")
        .arg(kButtonBackground, kButtonText, kFieldBackground, kFieldText, kFocus,
             QString::number(kButtonBorder), QString::number(kButtonPadding));
}

void paint_dark(QWidget* widget) {
    paint_dark_background(widget);
    widget->setStyleSheet(dark_style_sheet());
}

// `root` must already have a layout, as the frame is added to it.
Screen dark_screen(QWidget* root, const QString& name) {
    auto* frame = new QFrame(root);
    frame->setObjectName(name);
    paint_dark(frame);
    QBoxLayout* layout = stacked_layout(frame);
    root->layout()->addWidget(frame);
    return {frame, layout};
}

void style_dark_menu(QWidget* menu) {
    menu->setFont(arial(15));
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; color: %2; }"
                                       "QMenu::item { padding: 4px 16px; }"
                                       "QMenu::item:selected { background: #3c3c3c; }")
                            .arg(kButtonBackground, kButtonText));
}

QBoxLayout* stacked_layout(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(0);
    return layout;
}

QWidget* new_window(QWidget* root, const QString& title) {
    // The Window flag keeps this top-level although it has a parent.
    auto* window = new QWidget(root, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    // The focused control is recorded during this call, so it has to come before the new window is
    // shown and takes the focus.
    return_focus_when_closed(window);
    return window;
}

// Paddings add up between neighbours: a pad of 5 followed by one of 8 leaves 13 pixels.
void place(QBoxLayout* layout, QWidget* widget, int pad, bool stretch) {
    layout->addSpacing(pad);
    if (stretch) {
        layout->addWidget(widget);
    } else {
        // An aligned widget keeps its preferred width, while one added without alignment fills the
        // layout's width.
        layout->addWidget(widget, 0, Qt::AlignHCenter);
    }
    layout->addSpacing(pad);
}

}  // namespace tonnelix::look
