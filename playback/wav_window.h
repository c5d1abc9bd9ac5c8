#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct SDL_RWops;

namespace tonnelix {

// Where a plain PCM WAV file keeps its samples. The mixer's own WAV seek only lands on whole
// seconds, so a WAV is started at any frame by handing the mixer a window onto the file: a header
// of the file's own format, then its samples from that frame on.
struct WavLayout {
    std::string fmt_chunk;          // the file's "fmt " chunk, header included, as it stands
    std::uint64_t data_offset = 0;  // first byte of the samples
    std::uint64_t data_size = 0;    // bytes of samples the file really holds
    std::uint32_t rate = 0;         // frames a second
    std::uint16_t block = 0;        // bytes a frame
};

// The layout of a RIFF WAVE file of PCM or float samples, read through `file` (its offset is left
// anywhere), or no value for anything else (compressed samples, RF64, a damaged header), which
// the mixer then plays as it is.
std::optional<WavLayout> read_wav_layout(SDL_RWops* file);

// The file, opened as `file`, as a WAV that begins at `frame` (clamped to its end), for
// Mix_LoadMUS_RW; null when `file` is. The result owns `file`: closing it closes the file.
SDL_RWops* open_wav_from(SDL_RWops* file, const WavLayout& layout, std::uint64_t frame);

}  // namespace tonnelix
