/*
 * Makes noise, writes it to sound files, decodes them again and compares recordings with them
 * frame by frame. Positions and lengths are counted in frames, and frame f has its two samples at
 * 2f and 2f + 1. The comparison leans on the noise having no sample near zero: a frame of two
 * zeros can then be read as silence, and a few frames are enough to find a place in the file.
 */
#include "support/sound_compare.h"

#include <mpg123.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>

namespace tonnelix::test_support {

namespace {

bool ends_with(const std::string& s, const std::string& end) {
    // The size test comes first because the subtraction would wrap round for a name shorter than
    // the ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

Samples decode_with_sndfile(const std::string& file) {
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) return {};
    // Sized for the file's own channel count, as sf_readf_short writes that many samples per
    // frame; a file that is not stereo is refused after the read.
    Samples out(std::size_t(info.frames) * std::size_t(info.channels));
    const sf_count_t got = sf_readf_short(f, out.data(), info.frames);
    sf_close(f);
    if (info.channels != 2 || got != info.frames) return {};
    return out;
}

Samples decode_with_mpg123(const std::string& file) {
    mpg123_init();
    int err = 0;
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> h(mpg123_new(nullptr, &err),
                                                               mpg123_delete);
    if (!h) return {};
    mpg123_param(h.get(), MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    // Clears the default output formats, so that 16-bit stereo at kRate is the one left to choose.
    mpg123_format_none(h.get());
    mpg123_format(h.get(), kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(h.get(), file.c_str()) != MPG123_OK) return {};
    Samples out;
    unsigned char buffer[16384];
    for (;;) {
        size_t done = 0;
        const int r = mpg123_read(h.get(), buffer, sizeof buffer, &done);
        const auto* s = reinterpret_cast<const std::int16_t*>(buffer);
        // `done` counts bytes, two to a sample. They are appended before the result is looked at,
        // since a read can bring data together with MPG123_DONE.
        out.insert(out.end(), s, s + done / 2);
        if (r == MPG123_DONE) break;
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT) return {};
    }
    mpg123_close(h.get());
    return out;
}

bool frame_matches(const Samples& rec, long long r, const Samples& file, long long f, double scale,
                   int tolerance) {
    for (int c = 0; c < 2; ++c) {
        const double want = file[std::size_t(f * 2 + c)] * scale;
        // The extra half allows for rounding of the scaled sample: at scale 0.5 and tolerance 0, a
        // file sample of 2001 wants 1000.5, and both 1000 and 1001 pass.
        if (std::abs(rec[std::size_t(r * 2 + c)] - want) > tolerance + 0.5) return false;
    }
    return true;
}

}  // namespace

Samples make_noise(double seconds, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> size(2000, 24000);
    const long long frames = std::llround(seconds * kRate);
    Samples out(std::size_t(frames) * 2);
    for (auto& s : out) {
        // The size is at least 2000 whatever the sign, so at half volume a sample is still 1000 or
        // more from zero.
        const int v = size(random);
        s = static_cast<std::int16_t>(random() & 1 ? v : -v);
    }
    return out;
}

bool write_sound_file(const std::string& file, const Samples& frames) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    if (ends_with(file, ".wav")) {
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    } else if (ends_with(file, ".flac")) {
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    } else if (ends_with(file, ".mp3")) {
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    } else {
        return false;
    }
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    if (ends_with(file, ".mp3")) {
        // Both settings must reach the encoder before the first frame is written.
        int mode = SF_BITRATE_MODE_CONSTANT;
        sf_command(f, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        double level = 0.25;  // 0 is the best quality, 1 the smallest file
        sf_command(f, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
    const sf_count_t n = frames_of(frames);
    const bool ok = sf_writef_short(f, frames.data(), n) == n;
    // sf_close stands first so that the file is closed even after a short write; its result counts
    // because an encoder may write its last data there.
    return sf_close(f) == 0 && ok;
}

Samples decode_reference(const std::string& file) {
    return ends_with(file, ".mp3") ? decode_with_mpg123(file) : decode_with_sndfile(file);
}

std::vector<Stretch> find_stretches(const Samples& recording, const Samples& expected, double scale,
                                    int tolerance, long long gap) {
    const long long n = frames_of(recording), m = frames_of(expected);
    auto silent = [&](long long i) {
        return recording[std::size_t(i * 2)] == 0 && recording[std::size_t(i * 2 + 1)] == 0;
    };
    // Where in the file the recording's frames from `at` begin: their first frames, found whole.
    auto locate = [&](long long at, long long length) {
        // A sound shorter than 32 frames is looked for by its whole length. The earliest place in
        // the file wins.
        const long long probe = std::min<long long>(32, length);
        for (long long f = 0; f + probe <= m; ++f) {
            long long k = 0;
            while (k < probe && frame_matches(recording, at + k, expected, f + k, scale, tolerance))
                ++k;
            if (k == probe) return f;
        }
        return -1LL;
    };
    std::vector<Stretch> out;
    long long i = 0;
    while (i < n) {
        while (i < n && silent(i)) ++i;
        if (i >= n) break;
        // The sound up to the next silence.
        long long zeros = 0, end = i;
        // Zero frames fewer than `gap` stay inside the sound. With a gap of 16, ten zero frames
        // between two sounds keep them together and sixteen part them; `end` stays one past the
        // last frame that is not silent.
        for (long long k = i; k < n && zeros < gap; ++k) {
            zeros = silent(k) ? zeros + 1 : 0;
            if (!zeros) end = k + 1;
        }
        // Cut where it stops following the file: a seek, a hole, something else.
        while (i < end) {
            Stretch s;
            s.at = i;
            s.from = locate(i, end - i);
            if (s.from < 0) {
                s.length = end - i;
            } else {
                while (s.at + s.matching < end && s.from + s.matching < m &&
                       frame_matches(recording, s.at + s.matching, expected, s.from + s.matching,
                                     scale, tolerance))
                    ++s.matching;
                s.length = s.matching;
            }
            // Moves on by at least one frame, so the loop ends: a place that was found matches at
            // least its probe, and a sound that was not found is taken up to `end`.
            i += s.length;
            out.push_back(s);
        }
        i = end;
    }
    return out;
}

std::string describe(const std::vector<Stretch>& stretches) {
    std::ostringstream text;
    text << stretches.size() << " stretch(es):";
    for (const Stretch& s : stretches) {
        text << " [at " << s.at << ", " << s.length << " frames, file from " << s.from << ", "
             << s.matching << " matching]";
    }
    return text.str();
}

bool ends_with(const Samples& recording, const Samples& file, double scale, int tolerance) {
    constexpr long long kSilence = kRate / 10;
    constexpr long long kCompared = 32;
    long long last = frames_of(recording) - 1;
    while (last >= 0 && recording[2 * last] == 0 && recording[2 * last + 1] == 0) --last;
    // An all-silent recording leaves `last` at -1 and is refused here too. The silence needed is
    // 4,410 frames: in a recording of 10,000, the last sound may be at frame 5,589 but not at
    // 5,590.
    if (last < kCompared || frames_of(recording) - 1 - last < kSilence) return false;
    const long long file_last = frames_of(file) - 1;
    for (long long i = 0; i < kCompared; ++i) {
        for (int c = 0; c < 2; ++c) {
            // Counts back from both ends, so `file` must hold at least 32 frames as well.
            const double want = file[2 * (file_last - i) + c] * scale;
            if (std::abs(recording[2 * (last - i) + c] - want) > tolerance + 0.5) return false;
        }
    }
    return true;
}

}  // namespace tonnelix::test_support
