#pragma once

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace tonnelix::test_support {

// As when a screen reader starts or stops listening: while one listens, the toolkit sends its
// events and keeps its tree in step with the widgets.
inline void screen_reader_listens(bool listens) {
    if (QPlatformAccessibility* a11y =
            QGuiApplicationPrivate::platformIntegration()->accessibility()) {
        a11y->setActive(listens);
    }
}

}  // namespace tonnelix::test_support
