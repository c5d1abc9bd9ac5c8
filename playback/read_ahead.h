#pragma once

#include <cstddef>
#include <memory>

struct SDL_RWops;

namespace tonnelix {

namespace os {
class ReadableFile;
}
class OwnedThreads;

// A file for the mixer, read by a thread of its own ahead of where the mixer reads. The mixer
// decodes on SDL's audio thread, and a read there that waits on a busy disk runs the sound
// server's stream dry: while another program synced large files, one read of 8 KB took 370 ms.
// Reads are served from memory, up to kAhead bytes past the last one; a read elsewhere (a
// decoder's seek) waits for the disk as a plain read would, and the reading goes on from there.
// The reads run as jobs on threads the caller owns, a chunk at a time, so that any number of
// streams share them.
class ReadAhead {
  public:
    static constexpr std::size_t kAhead = 2 * 1024 * 1024;  // seconds of any stream it plays
    static constexpr std::size_t kBehind = 256 * 1024;      // kept for a decoder's step back

    // The open file as an SDL_RWops read ahead by jobs on `readers`; its close lets go of the
    // file, which other streams may share (each reads at its own offsets). Null when SDL has no
    // room for one. `readers` must outlive the RWops.
    static SDL_RWops* open(std::shared_ptr<os::ReadableFile> file, const OwnedThreads& readers);
    // Waits until `bytes` past the reading position are in memory, or the file's end is: for a
    // caller that may wait, before the audio thread reads there.
    static void wait_for(SDL_RWops* rw, std::size_t bytes);
    // Bytes in memory from the reading position on.
    static std::size_t held_ahead(SDL_RWops* rw);
};

}  // namespace tonnelix
