#include "playback/owned_threads.h"

#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

namespace tonnelix {

struct OwnedThreads::Core {
    struct Worker {
        std::thread thread;
        bool busy = false;
    };

    explicit Core(int most) : most(most) {}

    const int most;
    std::stop_source stop;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;       // under mutex
    std::list<Worker> workers;  // under mutex; a list, so that each keeps its place
    int resting = 0;            // workers waiting for a job, under mutex
};

OwnedThreads::OwnedThreads(int most) : core_(std::make_shared<Core>(most)) {}

OwnedThreads::~OwnedThreads() {
    std::list<Core::Worker> workers;
    {
        std::lock_guard lock(core_->mutex);
        core_->stop.request_stop();
        core_->jobs.clear();
        workers.swap(core_->workers);
    }
    core_->wake.notify_all();
    for (Core::Worker& worker : workers) {
        // Read without the lock: once the stop is asked, no worker writes it again. A resting one
        // ends at once; a busy one is left to end by itself.
        if (worker.busy) {
            worker.thread.detach();
        } else {
            worker.thread.join();
        }
    }
}

void OwnedThreads::run(Job job) const {
    post(core_, std::move(job));
}

std::function<void(OwnedThreads::Job)> OwnedThreads::runner() const {
    return [core = core_](Job job) { post(core, std::move(job)); };
}

int OwnedThreads::threads() const {
    std::lock_guard lock(core_->mutex);
    return int(core_->workers.size());
}

void OwnedThreads::post(const std::shared_ptr<Core>& core, Job job) {
    std::lock_guard lock(core->mutex);
    if (core->stop.stop_requested()) return;
    core->jobs.push_back(std::move(job));
    if (core->resting > 0 || int(core->workers.size()) >= core->most) {
        core->wake.notify_one();
        return;
    }
    Core::Worker& worker = core->workers.emplace_back();
    worker.thread = std::thread([core, self = &worker] {
        std::unique_lock lock(core->mutex);
        for (;;) {
            ++core->resting;
            core->wake.wait(lock,
                            [&] { return core->stop.stop_requested() || !core->jobs.empty(); });
            --core->resting;
            if (core->stop.stop_requested()) return;
            Job next = std::move(core->jobs.front());
            core->jobs.pop_front();
            self->busy = true;
            lock.unlock();
            next(core->stop.get_token());
            next = nullptr;
            lock.lock();
            // Once the end began, `self` may be gone: this thread was left behind.
            if (core->stop.stop_requested()) return;
            self->busy = false;
        }
    });
}

}  // namespace tonnelix
