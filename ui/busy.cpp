#include "ui/busy.h"

#include "ui/guard.h"

namespace tonnelix {

Busy::Scope::~Scope() {
    if (--busy_.depth_ > 0) return;
    // Taken first: what runs may start another scope and wait again.
    std::vector<std::function<void()>> waiting = std::move(busy_.waiting_);
    busy_.waiting_.clear();
    for (auto& then : waiting) guarded("when_idle", then);
}

void Busy::when_idle(std::function<void()> then) {
    if (!active()) {
        guarded("when_idle", then);
        return;
    }
    waiting_.push_back(std::move(then));
}

}  // namespace tonnelix
