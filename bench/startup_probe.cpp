// Starts Tonnelix exactly as the program does, prints the wall-clock time (ns) at which its event
// loop runs with the window shown, and leaves.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>

#include "app/startup.h"

int main(int argc, char** argv) {
    return tonnelix::run_tonnelix(argc, argv, [] {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        std::fprintf(stderr, "running_at %lld\n",
                     static_cast<long long>(std::chrono::nanoseconds(now).count()));
        QCoreApplication::quit();
    });
}
