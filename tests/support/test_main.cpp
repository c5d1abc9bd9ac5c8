// Runs the suite headless: the offscreen platform and SDL's dummy audio driver, which consumes
// audio in real time so positions advance as they would on a sound card.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/guarded_application.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    tonnelix::GuardedApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
