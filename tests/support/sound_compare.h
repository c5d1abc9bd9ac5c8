#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tonnelix::test_support {

// Interleaved 16-bit stereo frames at 44,100 Hz, as the recorder and the fixtures hold them.
using Samples = std::vector<std::int16_t>;

constexpr int kRate = 44100;

// `seconds` of loud stereo noise in which no sample is near zero, so that every frame of it can
// be told from silence and found again in a recording (also at half its volume).
Samples make_noise(double seconds, unsigned seed);

// Writes the frames as a 16-bit WAV, a 16-bit FLAC or a 192 kbit/s MP3 (by the ending of `file`);
// false if the encoder refuses.
bool write_sound_file(const std::string& file, const Samples& frames);

// The file decoded as a player should give it: libsndfile for WAV and FLAC, libmpg123 (gapless,
// so the encoder's delay and padding are trimmed) for MP3. Empty when it cannot be read.
Samples decode_reference(const std::string& file);

// A stretch of a recording that follows the file, or that is sound not found in it.
struct Stretch {
    long long at = 0;        // first frame of the stretch in the recording
    long long length = 0;    // frames
    long long from = -1;     // the file's frame it begins with; -1 when it is not the file's
    long long matching = 0;  // frames that follow the file from there: all of them, or none
};

// Cuts the recording into stretches that each follow the file without a break, at its silences
// (at least `gap` zero frames) and wherever it stops following the file: `expected` scaled by
// `scale`, to within `tolerance` per sample. A sound not in the file is one stretch up to the
// next silence.
std::vector<Stretch> find_stretches(const Samples& recording, const Samples& expected,
                                    double scale = 1.0, int tolerance = 0, long long gap = 16);

// The stretches as text, for a failure's message.
std::string describe(const std::vector<Stretch>& stretches);

// Number of frames.
inline long long frames_of(const Samples& s) {
    return static_cast<long long>(s.size() / 2);
}

// True when the recording's last sound is the file's last frames, times `scale`, within
// `tolerance`, and a tenth of a second of silence follows it: the play is over, however late it
// started.
bool ends_with(const Samples& recording, const Samples& file, double scale, int tolerance);

}  // namespace tonnelix::test_support
