#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "library/title_arena.h"
#include "store/library_store.h"

namespace tonnelix {

// Reads the rest of a TitleReader's rows on a thread of its own, lower-casing them there, and
// hands them over in batches: the thread that shows them only copies them in. At most a few
// batches are out at once, so the load never holds more than they do beside the arena.
class TitleLoader {
  public:
    // Starts reading; `ready` is called on the loading thread whenever a batch is ready and once
    // the read has ended.
    TitleLoader(std::unique_ptr<TitleReader> reader, std::function<void()> ready);
    // Stops the read and waits for the thread.
    ~TitleLoader();
    TitleLoader(const TitleLoader&) = delete;
    TitleLoader& operator=(const TitleLoader&) = delete;

    // The next batch read, in the reader's order; null when none is ready now (or, with `wait`,
    // only once the read has ended and every batch was taken). Give it back with `recycle`.
    std::unique_ptr<TitleBatch> next(bool wait);
    // Takes back a batch that was appended, for the thread to fill again.
    void recycle(std::unique_ptr<TitleBatch> batch);
    // True once every row was read (or the read failed) and every batch was taken.
    bool ended();
    // Why the read failed, once ended; none when it did not.
    std::optional<std::string> failure();
    // The rows the reader passed over, once ended.
    std::size_t passed_over();

  private:
    void run();

    std::unique_ptr<TitleReader> reader_;
    std::function<void()> ready_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<TitleBatch>> full_;  // read, in order, not yet taken
    std::vector<std::unique_ptr<TitleBatch>> spare_;
    std::size_t out_ = 0;  // batches read and not yet given back
    bool stop_ = false;
    bool read_all_ = false;
    std::optional<std::string> failure_;
    std::thread thread_;
};

}  // namespace tonnelix
