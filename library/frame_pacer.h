#pragma once

#include <QElapsedTimer>

namespace tonnelix {

// Says when a refill is worth doing during a long import: at most once per shown frame, since
// refilling 100,000 rows after every file would cost more than the import itself.
class FramePacer {
  public:
    FramePacer() { clock_.start(); }

    // True at most once per frame (about 16 ms); the next frame starts then.
    bool due() {
        if (clock_.elapsed() < kFrameMs) return false;
        clock_.restart();
        return true;
    }

  private:
    static constexpr int kFrameMs = 16;
    QElapsedTimer clock_;
};

}  // namespace tonnelix
