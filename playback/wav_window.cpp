/*
 * Presents a WAV file as a shorter WAV starting at a chosen frame, without copying its samples.
 * read_wav_layout walks the chunks to find the format and the samples' place; open_wav_from builds
 * a fresh header from that and wraps it, with the open file, in an SDL_RWops. The callbacks share
 * one heap-allocated Window, serving bytes from the header in memory first and from the file after
 * it, until window_close frees everything.
 */
#include "playback/wav_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tonnelix {

namespace {

std::uint32_t u32_at(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    // Little-endian on any host: bytes 44 AC 00 00 give 0xAC44, 44100. The cast stops bytes from
    // 0x80 up sign-extending.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + std::size_t(i)]);
    return v;
}

std::uint16_t u16_at(const std::string& s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                      (static_cast<unsigned char>(s[at + 1]) << 8));
}

// Keeps only the low 32 bits, so callers must pass a size that fits.
void put_u32(std::string& s, std::uint64_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// PCM or float samples, plain or in the extensible form: what a frame's bytes map to directly.
bool plain_samples(const std::string& body) {
    const std::uint16_t tag = u16_at(body, 0);
    if (tag == 1 || tag == 3) return true;
    if (tag != 0xFFFE || body.size() < 26) return false;
    const std::uint16_t sub = u16_at(body, 24);  // the sub-format's first two bytes
    return sub == 1 || sub == 3;
}

// The header, then the file's bytes from `start` for `length` bytes.
struct Window {
    std::string header;
    SDL_RWops* file = nullptr;
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    // Counted from the header's first byte, not the file's.
    std::uint64_t at = 0;
    std::uint64_t total() const { return header.size() + length; }
};

Window& window_of(SDL_RWops* rw) {
    return *static_cast<Window*>(rw->hidden.unknown.data1);
}

Sint64 window_size(SDL_RWops* rw) {
    return Sint64(window_of(rw).total());
}

Sint64 window_seek(SDL_RWops* rw, Sint64 offset, int whence) {
    Window& w = window_of(rw);
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) base = Sint64(w.at);
    if (whence == RW_SEEK_END) base = Sint64(w.total());
    // A position past the end is accepted; reads there return 0.
    const Sint64 to = base + offset;
    if (to < 0) return SDL_SetError("seek before the start");
    w.at = std::uint64_t(to);
    return to;
}

size_t window_read(SDL_RWops* rw, void* out, size_t size, size_t count) {
    Window& w = window_of(rw);
    if (size == 0 || w.at >= w.total()) return 0;
    auto* bytes = static_cast<char*>(out);
    // Stopping at the window's end keeps chunks that follow the samples from being read as sound.
    const std::uint64_t want =
        std::min<std::uint64_t>(std::uint64_t(size) * count, w.total() - w.at);
    std::uint64_t done = 0;
    if (w.at < w.header.size()) {
        const std::uint64_t n = std::min<std::uint64_t>(want, w.header.size() - w.at);
        std::memcpy(bytes, w.header.data() + w.at, n);
        done = n;
    }
    if (done < want) {
        // A read may straddle both parts: with a 44-byte header, 10 bytes from 40 take 4 from
        // memory, then 6 from `start`.
        const std::uint64_t from = w.start + (w.at + done - w.header.size());
        if (SDL_RWseek(w.file, Sint64(from), RW_SEEK_SET) < 0) return done / size;
        done += SDL_RWread(w.file, bytes + done, 1, want - done);
    }
    w.at += done;
    return done / size;
}

size_t window_write(SDL_RWops*, const void*, size_t, size_t) {
    return 0;
}

int window_close(SDL_RWops* rw) {
    Window* w = &window_of(rw);
    SDL_RWclose(w->file);
    delete w;
    // Frees only the SDL_RWops itself, so the Window and the file have to go first.
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

std::optional<WavLayout> read_wav_layout(SDL_RWops* file) {
    // Each piece at its own offset; a file cut short gives a short read.
    const auto read_at = [file](std::uint64_t at, std::string& out) {
        return SDL_RWseek(file, Sint64(at), RW_SEEK_SET) == Sint64(at) &&
               SDL_RWread(file, out.data(), 1, out.size()) == out.size();
    };
    std::string head(12, '\0');
    if (!read_at(0, head) || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "WAVE") != 0) {
        return std::nullopt;
    }
    const Sint64 size = SDL_RWsize(file);
    if (size < 0) return std::nullopt;
    const std::uint64_t file_size = std::uint64_t(size);
    std::uint64_t at = 12;
    WavLayout layout;
    while (at + 8 <= file_size) {
        std::string chunk(8, '\0');
        if (!read_at(at, chunk)) return std::nullopt;
        const std::uint64_t size = u32_at(chunk, 4);
        if (chunk.compare(0, 4, "fmt ") == 0) {
            // The fields read below reach byte 13 and need the 16-byte minimum; the upper bound
            // limits what a damaged size can allocate.
            if (size < 16 || size > 4096) return std::nullopt;
            std::string body(size, '\0');
            if (!read_at(at + 8, body)) return std::nullopt;
            if (!plain_samples(body)) return std::nullopt;
            layout.rate = u32_at(body, 4);
            layout.block = u16_at(body, 12);
            // An odd chunk gets its pad byte, so that "data" follows at an even offset.
            layout.fmt_chunk = chunk + body + (size % 2 ? std::string(1, '\0') : std::string());
        } else if (chunk.compare(0, 4, "data") == 0) {
            if (layout.fmt_chunk.empty()) return std::nullopt;  // the mixer wants fmt first too
            layout.data_offset = at + 8;
            // The header may claim more than a truncated file holds.
            layout.data_size = std::min(size, file_size - layout.data_offset);
            break;
        }
        // Chunks start at even offsets: a 5-byte one at 12 puts the next at 26.
        at += 8 + size + size % 2;
    }
    // An offset still 0 means no "data" chunk was found; a zero block would divide by zero below.
    if (layout.data_offset == 0 || layout.rate == 0 || layout.block == 0) return std::nullopt;
    // Whole frames only: 4003 bytes of 4-byte frames become 4000.
    layout.data_size -= layout.data_size % layout.block;
    return layout;
}

SDL_RWops* open_wav_from(SDL_RWops* file, const WavLayout& layout, std::uint64_t frame) {
    if (!file) return nullptr;
    const std::uint64_t skip = std::min(frame * layout.block, layout.data_size);
    // The RIFF sizes are 32 bits: a longer file's window is cut there, as its own header is.
    const std::uint64_t most =
        std::numeric_limits<std::uint32_t>::max() - 64 - layout.fmt_chunk.size();
    auto* w = new Window;
    w->file = file;
    w->start = layout.data_offset + skip;
    w->length = std::min(layout.data_size - skip, most - most % layout.block);
    w->header = "RIFF";
    // Counts what follows this field: "WAVE", the fmt chunk, the data chunk's 8-byte header and
    // the samples. With a 24-byte fmt chunk and 6000 bytes of samples it is 6036.
    put_u32(w->header, 4 + layout.fmt_chunk.size() + 8 + w->length);
    w->header += "WAVE" + layout.fmt_chunk + "data";
    put_u32(w->header, w->length);
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        // The file is owned from the call on, so it is closed on failure too.
        SDL_RWclose(file);
        delete w;
        return nullptr;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = window_size;
    rw->seek = window_seek;
    rw->read = window_read;
    rw->write = window_write;
    rw->close = window_close;
    rw->hidden.unknown.data1 = w;
    // A file read ahead starts reading where the samples begin, before the first read there.
    SDL_RWseek(file, Sint64(w->start), RW_SEEK_SET);
    return rw;
}

}  // namespace tonnelix
