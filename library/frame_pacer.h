#pragma once

#include <QElapsedTimer>
#include <algorithm>

namespace tonnelix {

// Paces the list's refills during a long import: at most once per shown frame, and spending at
// most a fiftieth of the time on them (the view laying them out included), so that refilling
// 100,000 rows does not make each file of an import cost more than it does in an empty library.
class FramePacer {
  public:
    FramePacer() { clock_.start(); }

    // Runs `refill` if it is due, and times it to know when the next one is.
    template <typename Refill>
    void refill_if_due(Refill&& refill) {
        if (clock_.elapsed() < gap_ms_) return;
        QElapsedTimer cost;
        cost.start();
        refill();
        gap_ms_ = std::max<qint64>(kFrameMs, kShare * cost.elapsed());
        clock_.restart();
    }

  private:
    static constexpr qint64 kFrameMs = 16;
    static constexpr qint64 kShare = 50;
    QElapsedTimer clock_;
    qint64 gap_ms_ = kFrameMs;
};

}  // namespace tonnelix
