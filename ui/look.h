#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>

class QAbstractScrollArea;
class QBoxLayout;
class QFrame;
class QPushButton;
class QWidget;

namespace tonnelix::look {

inline const QString kBackground = QStringLiteral("#101010");
inline const QString kButtonBackground = QStringLiteral("#282828");
inline const QString kButtonText = QStringLiteral("#FFFFFF");
inline const QString kFieldBackground = QStringLiteral("#FFFFFF");
inline const QString kFieldText = QStringLiteral("#000000");
inline const QString kFocus = QStringLiteral("#4da3ff");  // the keyboard focus's frame

// "Arial" at `points`, optionally bold.
QFont arial(int points, bool bold = false);

// The size of a box holding `chars` average characters by `lines` text lines in `font`.
QSize text_box(const QFont& font, int chars, int lines);

// A push button in "Arial" `points`, sized to `chars` average characters by `lines` text lines,
// or wider when its text, or one of the `later` texts it may show, needs it: with the dark look's
// padding and border either side of it, and room between it and the focus frame that the Windows
// styles draw inside them.
QPushButton* push_button(const QString& text, int points, int chars, int lines, QWidget* parent,
                         const QStringList& later = {});

// Fixes a list's width to `chars` average characters of its font, and its height to `lines` text
// lines unless `lines` is 0 (the toolkit's default height), its frame included.
void size_list(QAbstractScrollArea* list, int chars, int lines = 0);

// Fixes a list's width to `chars` average characters of its font and lets its height take what its
// window has room for, never fewer than `fewest` text lines; gives the size of `lines` text lines,
// the height it asks for when there is room. The frame is included.
QSize size_growing_list(QAbstractScrollArea* list, int chars, int lines, int fewest);

// Paints `widget`'s own background in the dark window colour.
void paint_dark_background(QWidget* widget);

// The dark look of the main window's frames and of the playlists windows: buttons, lists, fields.
QString dark_style_sheet();

// Gives `widget` the dark look: its own background in the window colour, and the dark style sheet.
void paint_dark(QWidget* widget);

// One screen of the main window: a dark frame stacked in `root`'s layout, and its own stacked
// layout for the screen's widgets.
struct Screen {
    QFrame* frame;
    QBoxLayout* layout;
};
Screen dark_screen(QWidget* root, const QString& name);

// The dark look of the program's own menus: "Arial" 15, light text on the button colour.
void style_dark_menu(QWidget* menu);

// A vertical layout on `widget` stacking its children with 10 pixels either side and no spacing
// of its own (paddings come from place()).
QBoxLayout* stacked_layout(QWidget* widget);

// A new top-level window, child of `root` (so it closes with it), freed once closed; the keyboard
// focus then goes back to the control that had it when the window was made.
QWidget* new_window(QWidget* root, const QString& title);

// Adds `widget` to a vertical layout with `pad` pixels above and below, centred unless `stretch`.
void place(QBoxLayout* layout, QWidget* widget, int pad, bool stretch = false);

}  // namespace tonnelix::look
