#pragma once
// Start-up figures of a Qt program, the same for Tonnelix and for the bare window it is compared
// with: the wall-clock time (ns) of the event loop's first turn, at which the first window is
// mapped (its first expose) and at which its first frame has been painted and handed to the
// display, then (once the program says it has settled: its library read whole, for Tonnelix) the
// resident memory once idle and the most it ever held. Each is one line on standard error; the
// program then quits. Including this header (in one file of the program) installs the probe.
// With TONNELIX_TRACE_TURNS set, it also prints every event from the loop's first turn to the
// first frame
// ("trace" lines: when, how long until the next step, the event and its receiver).
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <vector>

namespace tonnelix::bench {

inline void report_now(const char* what) {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "%s %lld\n", what,
                 static_cast<long long>(std::chrono::nanoseconds(now).count()));
}

// A line of /proc/self/status ("VmRSS:", "VmHWM:"), in KiB.
inline long status_kib(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

class FirstPaintProbe : public QObject {
  public:
    // True once the program has nothing more to do after its first frame; set by the program's
    // own probe before the loop runs.
    static inline std::function<bool()> settled = [] { return true; };
    // What the program does once settled instead of reporting its memory and leaving, when set.
    static inline std::function<void()> then;

    // How long the program idles after its first frame before its memory is read.
    static constexpr int kIdleMs = 700;

    FirstPaintProbe() {
        if (!std::getenv("TONNELIX_TRACE_TURNS")) return;
        // Every event delivered from the loop's first turn to the first frame, and where the loop
        // slept, so that what runs before the frame can be named and timed.
        tracing_ = true;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { trace("sleeps", nullptr, nullptr); });
        connect(dispatcher, &QAbstractEventDispatcher::awake, this,
                [this] { trace("wakes", nullptr, nullptr); });
    }

    bool eventFilter(QObject* target, QEvent* event) override {
        if (!mapped_ && event->type() == QEvent::Expose && target->isWindowType() &&
            static_cast<QWindow*>(target)->isExposed()) {
            mapped_ = true;
            report_now("mapped_at");
        }
        if (tracing_) trace("event", target, event);
        // The first widget painted (a window covered by its children gets no paint of its own).
        if (!painted_ && event->type() == QEvent::Paint && target->isWidgetType()) {
            painted_ = true;
            // Queued: it runs once the whole frame is painted and flushed.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    report_now("painted_at");
                    print_trace();
                    wait_until_settled();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

  private:
    struct Traced {
        std::chrono::steady_clock::time_point at;
        const char* what;
        QByteArray target;
        int type;
    };

    void trace(const char* what, QObject* target, QEvent* event) {
        if (!(looping_ || mapped_) || traced_out_) return;
        QByteArray name;
        if (target) {
            name = target->metaObject()->className();
            if (!target->objectName().isEmpty()) name += "/" + target->objectName().toUtf8();
        }
        trace_.push_back({std::chrono::steady_clock::now(), what, name, event ? event->type() : 0});
    }

    // Each traced step with the time until the next one, in microseconds from the map.
    void print_trace() {
        if (!tracing_) return;
        traced_out_ = true;
        if (trace_.empty()) return;
        const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
        const auto start = trace_.front().at;
        for (std::size_t i = 0; i < trace_.size(); ++i) {
            const Traced& t = trace_[i];
            const auto next = i + 1 < trace_.size() ? trace_[i + 1].at : t.at;
            const auto us = [](auto d) {
                return static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::microseconds>(d).count());
            };
            const char* type = t.type ? types.valueToKey(t.type) : "";
            std::fprintf(stderr, "trace %8lld us %7lld us  %s %s %s\n", us(t.at - start),
                         us(next - t.at), t.what, type ? type : "?", t.target.constData());
        }
    }

    void wait_until_settled() {
        if (!settled()) {
            QTimer::singleShot(10, this, [this] { wait_until_settled(); });
            return;
        }
        report_now("settled_at");
        if (then) {
            then();
            return;
        }
        QTimer::singleShot(kIdleMs, [] {
            std::fprintf(stderr, "idle_rss_kib %ld\n", status_kib("VmRSS:"));
            std::fprintf(stderr, "peak_rss_kib %ld\n", status_kib("VmHWM:"));
            QCoreApplication::quit();
        });
    }

    bool mapped_ = false;
    bool painted_ = false;
    bool tracing_ = false;
    bool traced_out_ = false;

  public:
    // Set at the event loop's first turn: the trace starts there, before the window's map.
    static inline bool looping_ = false;

  private:
    std::vector<Traced> trace_;
};

// Installs the probe as soon as the application object exists, and reports the first turn of the
// event loop (the window is shown before the loop runs).
inline void install_first_paint_probe() {
    QCoreApplication::instance()->installEventFilter(new FirstPaintProbe);
    QTimer::singleShot(0, [] {
        FirstPaintProbe::looping_ = true;
        report_now("running_at");
    });
}

}  // namespace tonnelix::bench

namespace {
void install_probe_at_start() {
    tonnelix::bench::install_first_paint_probe();
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(install_probe_at_start)
