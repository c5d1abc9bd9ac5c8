#pragma once

#include <QElapsedTimer>
#include <algorithm>

namespace tonnelix {

// Paces the list's refills during a long import: the first after a second, then at most once
// per shown frame, and spending at most a fiftieth of the time on them (the view laying them out
// included), so that refilling a million rows does not make each file of an import cost more than
// it does in an empty library. An import shorter than the first wait refills only at its end.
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
    // Until the first refill has been timed its cost is unknown: at a million rows it is about
    // 75 ms, most of it the view laying the rows out, and an import of a thousand files lasts less
    // than a second.
    static constexpr qint64 kFirstMs = 1000;
    static constexpr qint64 kShare = 50;
    QElapsedTimer clock_;
    qint64 gap_ms_ = kFirstMs;
};

}  // namespace tonnelix
