#pragma once

#include <functional>
#include <memory>
#include <stop_token>

namespace tonnelix {

// Jobs run on threads of the program's own, made as jobs wait and none is free, up to a fixed
// number. Its end never waits on the disk: jobs not started are dropped, threads that rest are
// joined, and a thread still in a job is left behind with its stop asked; it ends by itself once
// that job returns.
class OwnedThreads {
  public:
    using Job = std::function<void(std::stop_token)>;

    // At most `most` threads, made as they are needed.
    explicit OwnedThreads(int most);
    ~OwnedThreads();
    OwnedThreads(const OwnedThreads&) = delete;
    OwnedThreads& operator=(const OwnedThreads&) = delete;

    // Runs `job` on a free thread, after the jobs already waiting; nothing once the end began.
    // The job's token is asked to stop at the end: a long job ends early when it sees it.
    void run(Job job) const;
    // A way to run jobs that may outlive this object, as run() does until its end, then nothing:
    // for a job that gives itself a next step.
    std::function<void(Job)> runner() const;
    // Threads made so far and not ended or left behind.
    int threads() const;

  private:
    struct Core;
    static void post(const std::shared_ptr<Core>& core, Job job);
    std::shared_ptr<Core> core_;
};

}  // namespace tonnelix
