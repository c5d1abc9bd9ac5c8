#include "playback/duration_probe.h"

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>

#include "library/audio_formats.h"
#include "os/paths.h"
#include "os/readable_file.h"
#include "ui/diagnostics.h"

namespace tonnelix {

namespace {

constexpr const char* kWavPrefix = "Erreur lors de l'ouverture du fichier WAV : ";
constexpr const char* kAudioPrefix = "Erreur lors de l'ouverture du fichier audio : ";

// Longer than any track: a header that says so is lying.
constexpr double kLongestTrack = 24 * 3600;

double checked_length(double seconds) {
    if (!(seconds <= kLongestTrack)) throw std::runtime_error("durée invraisemblable");
    return seconds;
}

// Asked to stop: the probe gives up quietly.
struct Stopped {};

// The most frames a file of `size` bytes can hold: PCM samples take their bytes each; a FLAC
// frame of at most 65,535 samples takes at least 10 bytes. Any other encoding: no bound known.
sf_count_t most_frames_held(sf_count_t size, const SF_INFO& info, bool wave) {
    if (!wave) return (size / 10 + 1) * 65535;
    int bytes = 0;
    switch (info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            bytes = 1;
            break;
        case SF_FORMAT_PCM_16:
            bytes = 2;
            break;
        case SF_FORMAT_PCM_24:
            bytes = 3;
            break;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
            bytes = 4;
            break;
        case SF_FORMAT_DOUBLE:
            bytes = 8;
            break;
        default:
            return std::numeric_limits<sf_count_t>::max();
    }
    return size / (sf_count_t(bytes) * std::max(info.channels, 1));
}

struct SndfileClose {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// The open file for libsndfile's virtual I/O: its own open would wait on a FIFO put at the path.
struct SndfileSource {
    os::ReadableFile& file;
    std::stop_token stop;
    sf_count_t size;
    sf_count_t at = 0;
    bool stopped = false;

    static SndfileSource& of(void* self) { return *static_cast<SndfileSource*>(self); }
    static sf_count_t length(void* self) { return of(self).size; }
    static sf_count_t seek(sf_count_t offset, int whence, void* self) {
        SndfileSource& s = of(self);
        const sf_count_t base = whence == SEEK_CUR ? s.at : whence == SEEK_END ? s.size : 0;
        if (base + offset < 0) return -1;
        s.at = base + offset;
        return s.at;
    }
    static sf_count_t read(void* out, sf_count_t count, void* self) {
        SndfileSource& s = of(self);
        if (s.stop.stop_requested()) {
            s.stopped = true;
            return 0;
        }
        try {
            const std::size_t got =
                s.file.read_at(s.at, static_cast<char*>(out), std::size_t(count));
            s.at += sf_count_t(got);
            return sf_count_t(got);
        } catch (const std::exception&) {
            return 0;
        }
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* self) { return of(self).at; }
};

// Frames divided by frame rate, from the file's header, with the file closed again on every path.
double sndfile_length(const std::string& path, bool must_be_wave, std::stop_token stop) {
    os::ReadableFile opened(os::path_of(path));
    SndfileSource source{opened, stop, sf_count_t(opened.size())};
    SF_VIRTUAL_IO io{&SndfileSource::length, &SndfileSource::seek, &SndfileSource::read,
                     &SndfileSource::write, &SndfileSource::tell};
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileClose> file(sf_open_virtual(&io, SFM_READ, &info, &source));
    if (source.stopped) throw Stopped{};
    if (!file) throw std::runtime_error(sf_strerror(nullptr));
    int major = info.format & SF_FORMAT_TYPEMASK;
    if (must_be_wave && major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) {
        throw std::runtime_error("ce n'est pas un fichier RIFF WAVE");
    }
    if (!must_be_wave && major != SF_FORMAT_FLAC) {
        throw std::runtime_error("aucun flux FLAC valide");
    }
    if (info.samplerate <= 0) throw std::runtime_error("fréquence d'échantillonnage nulle");
    if (info.frames < 0) throw std::runtime_error("nombre d'échantillons inconnu");
    if (info.frames > most_frames_held(source.size, info, must_be_wave)) {
        throw std::runtime_error("le fichier est trop petit pour la durée annoncée");
    }
    return checked_length(static_cast<double>(info.frames) / info.samplerate);
}

struct Mpg123Delete {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

// Reads the file for mpg123 through a 64 KiB buffer: its own reader makes two small read calls per
// frame, which made a scan of a long file several times slower.
class BufferedFile {
  public:
    BufferedFile(const std::string& path, std::stop_token stop)
        : file_(os::path_of(path)), stop_(std::move(stop)) {}

    // True once a read found the stop asked.
    bool stopped() const { return stopped_; }

    static mpg123_ssize_t read(void* self, void* out, size_t size) {
        return static_cast<BufferedFile*>(self)->read(static_cast<char*>(out), size);
    }
    static off_t seek(void* self, off_t offset, int whence) {
        return static_cast<BufferedFile*>(self)->seek(offset, whence);
    }

  private:
    // Called by the decoder, which knows nothing of exceptions: a failure is its -1.
    mpg123_ssize_t read(char* out, size_t size) noexcept {
        size_t done = 0;
        while (done < size) {
            if (next_ == filled_) {
                // Checked a buffer at a time: a scan of a long file stops within one read.
                if (stop_.stop_requested()) {
                    stopped_ = true;
                    return -1;
                }
                size_t got = 0;
                try {
                    got = file_.read(buffer_.data(), buffer_.size());
                } catch (const std::exception&) {
                    return done ? mpg123_ssize_t(done) : -1;
                }
                if (got == 0) break;
                file_offset_ += std::int64_t(got);
                next_ = 0;
                filled_ = got;
            }
            size_t take = std::min(size - done, filled_ - next_);
            std::memcpy(out + done, buffer_.data() + next_, take);
            next_ += take;
            done += take;
        }
        return mpg123_ssize_t(done);
    }
    off_t seek(off_t offset, int whence) noexcept {
        const std::int64_t position = file_offset_ - std::int64_t(filled_ - next_);  // the reader's
        std::int64_t target = offset;
        os::ReadableFile::From from = os::ReadableFile::From::start;
        if (whence == SEEK_CUR) {
            target += position;
        } else if (whence == SEEK_END) {
            from = os::ReadableFile::From::end;
        }
        const std::int64_t result = file_.seek(target, from);
        if (result < 0) return -1;
        file_offset_ = result;
        next_ = filled_ = 0;
        return off_t(result);
    }

    os::ReadableFile file_;
    std::stop_token stop_;
    bool stopped_ = false;
    std::array<char, 64 * 1024> buffer_{};
    size_t next_ = 0;
    size_t filled_ = 0;
    std::int64_t file_offset_ = 0;  // the file's own offset, at the buffer's end
};

// Every frame is scanned, so a VBR stream with no Xing header still gets its true length.
double mp3_length(const std::string& path, std::stop_token stop) {
    static const int init = mpg123_init();
    if (init != MPG123_OK) throw std::runtime_error(mpg123_plain_strerror(init));
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mpg123Delete> handle(mpg123_new(nullptr, &error));
    if (!handle) throw std::runtime_error(mpg123_plain_strerror(error));
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    BufferedFile file(path, std::move(stop));
    auto check = [&](int rc) {
        if (file.stopped()) throw Stopped{};
        if (rc != MPG123_OK) throw std::runtime_error(mpg123_strerror(handle.get()));
    };
    check(mpg123_replace_reader_handle(handle.get(), &BufferedFile::read, &BufferedFile::seek,
                                       nullptr));
    check(mpg123_open_handle(handle.get(), &file));
    check(mpg123_scan(handle.get()));
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    check(mpg123_getformat(handle.get(), &rate, &channels, &encoding));
    off_t samples = mpg123_length(handle.get());
    if (samples < 0) throw std::runtime_error(mpg123_strerror(handle.get()));
    if (rate <= 0) throw std::runtime_error("fréquence d'échantillonnage nulle");
    return checked_length(static_cast<double>(samples) / static_cast<double>(rate));
}

}  // namespace

double probe_audio_duration(const std::string& file_path, std::stop_token stop) {
    const char* prefix = kAudioPrefix;
    try {
        const AudioFormat* format = audio_format_of(file_path);
        if (!format) throw std::runtime_error("Format de fichier non supporté");
        switch (format->kind) {
            case AudioKind::wav:
                prefix = kWavPrefix;
                return sndfile_length(file_path, /*must_be_wave=*/true, stop);
            case AudioKind::mp3:
                return mp3_length(file_path, stop);
            case AudioKind::flac:
                return sndfile_length(file_path, /*must_be_wave=*/false, stop);
        }
        throw std::runtime_error("Format de fichier non supporté");
    } catch (const Stopped&) {
        return 0.0;
    } catch (const std::exception& e) {
        write_diagnostic(prefix, e.what());
    } catch (...) {
        write_diagnostic(prefix, "");
    }
    return 0.0;
}

}  // namespace tonnelix
