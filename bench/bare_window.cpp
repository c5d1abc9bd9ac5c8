// The floor for start-up: a QApplication with one shown widget; prints the wall-clock time (ns) at
// which its event loop runs, and leaves.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    QTimer::singleShot(0, &app, [] {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        std::fprintf(stderr, "running_at %lld\n",
                     static_cast<long long>(std::chrono::nanoseconds(now).count()));
        QCoreApplication::quit();
    });
    return app.exec();
}
