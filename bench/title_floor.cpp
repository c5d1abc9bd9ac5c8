// The floor for the CPU a window at rest spends on Tonnelix's welcome title: a bare QApplication
// whose one heading, in Courier New 40 bold on a dark background, is given a new colour every
// 150 ms. With "still" as the first argument the heading keeps its colour: the floor of a window
// that does nothing. bench/idle_cpu.sh measures both beside the real program.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>
#include <random>

int main(int argc, char** argv) {
    const bool still = argc > 1 && std::strcmp(argv[1], "still") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.resize(720, 950);
    QPalette dark = window.palette();
    dark.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
    window.setPalette(dark);
    window.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&window);
    auto* heading = new QLabel(QStringLiteral("Bienvenue sur Tonnelix"));
    heading->setFont(QFont(QStringLiteral("Courier New"), 40, QFont::Bold));
    heading->setAutoFillBackground(true);  // repainted alone, not the window under it
    layout->addWidget(heading);
    layout->addStretch();
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> channel(128, 255);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, heading, [&] {
        QPalette palette = heading->palette();
        palette.setColor(QPalette::WindowText, QColor(channel(rng), channel(rng), channel(rng)));
        heading->setPalette(palette);
    });
    if (!still) timer.start(150);
    window.show();
    return app.exec();
}
