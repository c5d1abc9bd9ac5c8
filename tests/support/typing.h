#pragma once

#include <QTest>
#include <QWidget>

namespace tonnelix::testing {

// Types `text` into `widget` one character at a time, a key press and a key release each, accents
// and characters outside ASCII included.
inline void type_text(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

}  // namespace tonnelix::testing
