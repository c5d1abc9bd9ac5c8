#pragma once

#include <QTest>
#include <QWidget>

namespace tonnelix::test_support {

// Types `text` into `widget` one character at a time, a key press and a key release each, accents
// and characters outside ASCII included.
inline void type_text(QWidget* widget, const QString& text) {
    for (char32_t code_point : text.toUcs4()) {  // one key per character, surrogate pairs whole
        QString key = QString::fromUcs4(&code_point, 1);
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, key, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, key, Qt::NoModifier);
    }
}

}  // namespace tonnelix::test_support
