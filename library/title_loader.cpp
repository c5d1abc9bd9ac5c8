/*
 * Reads titles on a thread of its own and hands them over in batches, which the owner takes with
 * next and gives back with recycle so that their buffers serve again. One mutex guards the queue,
 * the spares and the end state, and one condition variable wakes both sides.
 */
#include "library/title_loader.h"

#include <exception>

namespace tonnelix {

namespace {

// About 200 KiB of text a batch: a few milliseconds to copy in, and few enough batches that
// handing them over costs nothing next to reading them.
constexpr std::size_t kRowsPerBatch = 4096;
// Batches out at once: enough that the reading thread never waits on a busy event loop for long.
constexpr std::size_t kMostOut = 4;

}  // namespace

TitleLoader::TitleLoader(std::unique_ptr<TitleReader> reader, std::function<void()> ready)
    : reader_(std::move(reader)), ready_(std::move(ready)), thread_([this] { run(); }) {}

// A read under way finishes first: stop_ is looked at only between batches.
TitleLoader::~TitleLoader() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TitleLoader::run() {
    try {
        bool more = true;
        while (more) {
            std::unique_ptr<TitleBatch> batch;
            {
                std::unique_lock lock(mutex_);
                // out_ counts a batch from here until recycle, so with four unreturned the fifth
                // waits.
                changed_.wait(lock, [this] { return stop_ || out_ < kMostOut; });
                if (stop_) return;
                if (!spare_.empty()) {
                    batch = std::move(spare_.back());
                    spare_.pop_back();
                }
                ++out_;
            }
            if (!batch) batch = std::make_unique<TitleBatch>();
            batch->clear();
            // Read with the mutex free, so next and recycle never wait on the reader.
            more = reader_->read(kRowsPerBatch, [&](std::string_view title) { batch->add(title); });
            {
                std::lock_guard lock(mutex_);
                full_.push_back(std::move(batch));
                read_all_ = !more;
            }
            changed_.notify_all();
            // Runs on the reading thread, with the mutex released so that it may call next.
            ready_();
        }
    } catch (const std::exception& e) {
        {
            std::lock_guard lock(mutex_);
            // The batch being filled is dropped; those already queued can still be taken.
            failure_ = e.what();
            read_all_ = true;
        }
        changed_.notify_all();
        ready_();
    }
}

std::unique_ptr<TitleBatch> TitleLoader::next(bool wait) {
    std::unique_lock lock(mutex_);
    // After waiting, null means the end; without waiting, perhaps only that nothing is ready yet.
    if (wait) changed_.wait(lock, [this] { return !full_.empty() || read_all_; });
    if (full_.empty()) return nullptr;
    std::unique_ptr<TitleBatch> batch = std::move(full_.front());
    full_.erase(full_.begin());
    return batch;
}

void TitleLoader::recycle(std::unique_ptr<TitleBatch> batch) {
    {
        std::lock_guard lock(mutex_);
        spare_.push_back(std::move(batch));
        --out_;
    }
    changed_.notify_all();
}

bool TitleLoader::ended() {
    std::lock_guard lock(mutex_);
    return read_all_ && full_.empty();
}

std::optional<std::string> TitleLoader::failure() {
    std::lock_guard lock(mutex_);
    return failure_;
}

std::size_t TitleLoader::passed_over() {
    std::lock_guard lock(mutex_);
    // The reader is used without the mutex until read_all_ is set, hence 0 before then.
    return read_all_ ? reader_->passed_over() : 0;
}

}  // namespace tonnelix
