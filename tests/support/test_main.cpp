// Runs the suite headless: the offscreen platform and SDL's dummy audio driver, which consumes
// audio in real time so positions advance as they would on a sound card.
#include <gtest/gtest.h>

#include <QFont>
#include <QtGlobal>

#include "app/guarded_application.h"
#include "os/process_end.h"

int main(int argc, char** argv) {
    // Set here, not only by CTest: Wine passes no QT_* variable on to a Windows program.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    // Where the offscreen platform finds its fonts when the system does not say (Windows).
    constexpr const char* kFonts = TONNELIX_TEST_FONTS;
    if (*kFonts && !qEnvironmentVariableIsSet("QT_QPA_FONTDIR")) qputenv("QT_QPA_FONTDIR", kFonts);
    // A bare folder of fonts has no aliases: Windows' names stand for the metric-compatible faces
    // there, as fontconfig makes them on Linux and the Wine prefix's font replacements do for the
    // program itself.
    if (*kFonts) {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    }
    testing::InitGoogleTest(&argc, argv);
    int status = 0;
    {
        tonnelix::GuardedApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    // Ended as the program ends: under Wine the C++ runtime's own exit crashed now and then once
    // every case had passed.
    tonnelix::os::end_process(status);
}
