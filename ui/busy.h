#pragma once

#include <functional>
#include <vector>

namespace tonnelix {

// Counts the handlers that run an event loop of their own (an import, a drop, a modal dialog):
// inside them, other events run, and a handler that would start, end or stack on top of them
// waits for them instead.
class Busy {
  public:
    // Marks one such handler running for its life.
    class Scope {
      public:
        explicit Scope(Busy& busy) : busy_(busy) { ++busy_.depth_; }
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        Busy& busy_;
    };

    // True while such a handler runs.
    bool active() const { return depth_ > 0; }
    // Runs `then` once no such handler runs: now when none does, else when the last one ends.
    void when_idle(std::function<void()> then);

  private:
    int depth_ = 0;
    std::vector<std::function<void()>> waiting_;
};

}  // namespace tonnelix
