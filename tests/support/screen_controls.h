#pragma once

#include <gtest/gtest.h>
#include <QString>
#include <QWidget>

namespace tonnelix::test_support {

// The control of `screen` whose object name is `name` (the widget's own name in the program), for
// the tests of what the widgets themselves are: their look, their order, where the focus is.
template <typename Widget = QWidget>
Widget* control_of(QWidget* screen, const char* name) {
    auto* found = screen->findChild<Widget*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no control " << name << " on " << screen->objectName().toStdString();
    return found;
}

}  // namespace tonnelix::test_support
