#include "playback/read_ahead.h"

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "os/readable_file.h"
#include "playback/owned_threads.h"

namespace tonnelix {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// What the reader keeps: the bytes behind the reading position, those ahead, and one chunk on
// its way, so that a chunk never overwrites a byte at or past the reading position.
constexpr std::size_t kCapacity = ReadAhead::kAhead + ReadAhead::kBehind + kChunk;

// Between the reader thread and whoever reads the RWops (one thread at a time, as for a file).
struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<char> ring = std::vector<char>(kCapacity);  // byte at offset o: ring[o % size]
    Sint64 size = 0;                                        // the file's, when it was opened
    Sint64 at = 0;                                          // the reading position
    Sint64 first = 0;                                       // the oldest byte held
    Sint64 held = 0;                                        // bytes held from `first` on
    // Grows when what is held is given up for another place: a chunk read for the old one is
    // thrown away.
    std::uint64_t focus = 0;
    bool failed = false;  // the file gave nothing at first + held
    bool closed = false;
    bool reading = false;  // a chunk's job is waiting or running: one at a time
    std::vector<char> chunk = std::vector<char>(kChunk);  // that job's own
    std::shared_ptr<os::ReadableFile> file;
    std::function<void(OwnedThreads::Job)> run;

    Sint64 end() const { return first + held; }
    // Gives up what is held unless `at` is within it or at its end.
    void follow_reader() {
        if (at >= first && at <= end()) return;
        first = at;
        held = 0;
        failed = false;
        ++focus;
    }
    bool wants_more() const {
        return !failed && end() < size && end() - at < Sint64(ReadAhead::kAhead);
    }
};

Shared& shared_of(SDL_RWops* rw) {
    return **static_cast<std::shared_ptr<Shared>*>(rw->hidden.unknown.data1);
}

void fill(const std::shared_ptr<Shared>& s, std::stop_token stop);

// Gives the reader its next chunk to read when it wants one and none is on its way; the mutex is
// held.
void kick(const std::shared_ptr<Shared>& s) {
    if (s->closed || s->reading || !s->wants_more()) return;
    s->reading = true;
    s->run([s](std::stop_token stop) { fill(s, stop); });
}

// One chunk, read with nothing locked: the disk is waited on here alone.
void fill(const std::shared_ptr<Shared>& s, std::stop_token stop) {
    Sint64 from = 0;
    std::uint64_t focus = 0;
    std::size_t want = 0;
    {
        std::lock_guard lock(s->mutex);
        if (s->closed || stop.stop_requested() || !s->wants_more()) {
            s->reading = false;
            return;
        }
        from = s->end();
        focus = s->focus;
        want = std::size_t(std::min<Sint64>(kChunk, s->size - from));
    }
    std::vector<char>& chunk = s->chunk;
    std::size_t got = 0;
    try {
        got = s->file->read_at(from, chunk.data(), want);
    } catch (const std::runtime_error&) {
        got = 0;
    }
    std::lock_guard lock(s->mutex);
    s->reading = false;
    if (focus == s->focus) {
        if (got == 0) {
            s->failed = true;
        } else {
            // Room is made from the oldest bytes, all of them more than kBehind before `at`.
            const Sint64 over = s->held + Sint64(got) - Sint64(kCapacity);
            if (over > 0) {
                s->first += over;
                s->held -= over;
            }
            for (std::size_t done = 0; done < got;) {
                const std::size_t slot = std::size_t((from + Sint64(done)) % Sint64(kCapacity));
                const std::size_t n = std::min(got - done, kCapacity - slot);
                std::memcpy(s->ring.data() + slot, chunk.data() + done, n);
                done += n;
            }
            s->held += Sint64(got);
        }
    }
    s->changed.notify_all();
    if (!stop.stop_requested()) kick(s);
}

std::shared_ptr<Shared>& holder_of(SDL_RWops* rw) {
    return *static_cast<std::shared_ptr<Shared>*>(rw->hidden.unknown.data1);
}

Sint64 rw_size(SDL_RWops* rw) {
    Shared& s = shared_of(rw);
    std::lock_guard lock(s.mutex);
    return s.size;
}

Sint64 rw_seek(SDL_RWops* rw, Sint64 offset, int whence) {
    Shared& s = shared_of(rw);
    std::lock_guard lock(s.mutex);
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) base = s.at;
    if (whence == RW_SEEK_END) base = s.size;
    if (base + offset < 0) return SDL_SetError("seek before the start");
    s.at = base + offset;
    // The reader starts on the new place at once, before the first read there.
    s.follow_reader();
    kick(holder_of(rw));
    s.changed.notify_all();
    return s.at;
}

std::size_t rw_read(SDL_RWops* rw, void* out, std::size_t size, std::size_t count) {
    if (size == 0 || count == 0) return 0;
    Shared& s = shared_of(rw);
    const std::size_t total = size * count;
    auto* bytes = static_cast<char*>(out);
    std::size_t done = 0;
    std::unique_lock lock(s.mutex);
    while (done < total && s.at < s.size) {
        s.follow_reader();
        kick(holder_of(rw));
        s.changed.notify_all();
        s.changed.wait(lock, [&] { return s.at < s.end() || s.failed; });
        if (s.at >= s.end()) break;  // failed
        const std::size_t slot = std::size_t(s.at % Sint64(kCapacity));
        const std::size_t n =
            std::min({total - done, std::size_t(s.end() - s.at), kCapacity - slot});
        std::memcpy(bytes + done, s.ring.data() + slot, n);
        done += n;
        s.at += Sint64(n);
    }
    kick(holder_of(rw));  // room was made ahead
    s.changed.notify_all();
    return done / size;
}

std::size_t rw_write(SDL_RWops*, const void*, std::size_t, std::size_t) {
    SDL_SetError("read only");
    return 0;
}

int rw_close(SDL_RWops* rw) {
    auto* holder = static_cast<std::shared_ptr<Shared>*>(rw->hidden.unknown.data1);
    {
        std::lock_guard lock((*holder)->mutex);
        (*holder)->closed = true;
    }
    (*holder)->changed.notify_all();
    // Not waited for: a chunk's read may be waiting on the disk, and the closing thread may hold
    // the audio device's lock. The job lets go of the file once its read returns.
    delete holder;
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

SDL_RWops* ReadAhead::open(std::shared_ptr<os::ReadableFile> file, const OwnedThreads& readers) {
    Sint64 size = 0;
    try {
        size = Sint64(file->size());
    } catch (const std::runtime_error& e) {
        SDL_SetError("%s", e.what());
        return nullptr;
    }
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    auto s = std::make_shared<Shared>();
    s->size = size;
    s->file = std::move(file);
    s->run = readers.runner();
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = rw_size;
    rw->seek = rw_seek;
    rw->read = rw_read;
    rw->write = rw_write;
    rw->close = rw_close;
    rw->hidden.unknown.data1 = new std::shared_ptr<Shared>(s);
    std::lock_guard lock(s->mutex);
    kick(s);
    return rw;
}

void ReadAhead::wait_for(SDL_RWops* rw, std::size_t bytes) {
    Shared& s = shared_of(rw);
    std::unique_lock lock(s.mutex);
    s.changed.wait(lock, [&] {
        return s.end() - s.at >= Sint64(bytes) || s.end() >= s.size || s.failed || s.at < s.first ||
               s.at > s.end();
    });
}

std::size_t ReadAhead::held_ahead(SDL_RWops* rw) {
    Shared& s = shared_of(rw);
    std::lock_guard lock(s.mutex);
    return s.at >= s.first && s.at <= s.end() ? std::size_t(s.end() - s.at) : 0;
}

}  // namespace tonnelix
