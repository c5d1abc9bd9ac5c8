#include "playback/duration_probe.h"

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

#include "app/diagnostics.h"
#include "app/tonnelix_app.h"

namespace tonnelix {

namespace {

constexpr const char* kWavPrefix = "Erreur lors de l'ouverture du fichier WAV : ";
constexpr const char* kAudioPrefix = "Erreur lors de l'ouverture du fichier audio : ";

bool ends_with(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

struct SndfileClose {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// Frames divided by frame rate, from the file's header, with the file closed again on every path.
double sndfile_length(const std::string& path, bool must_be_wave) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileClose> file(sf_open(path.c_str(), SFM_READ, &info));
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
    return static_cast<double>(info.frames) / info.samplerate;
}

struct Mpg123Delete {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

// Every frame is scanned, so a VBR stream with no Xing header still gets its true length.
double mp3_length(const std::string& path) {
    static const int init = mpg123_init();
    if (init != MPG123_OK) throw std::runtime_error(mpg123_plain_strerror(init));
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mpg123Delete> handle(mpg123_new(nullptr, &error));
    if (!handle) throw std::runtime_error(mpg123_plain_strerror(error));
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    auto check = [&](int rc) {
        if (rc != MPG123_OK) throw std::runtime_error(mpg123_strerror(handle.get()));
    };
    check(mpg123_open(handle.get(), path.c_str()));
    check(mpg123_scan(handle.get()));
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    check(mpg123_getformat(handle.get(), &rate, &channels, &encoding));
    off_t samples = mpg123_length(handle.get());
    if (samples < 0) throw std::runtime_error(mpg123_strerror(handle.get()));
    if (rate <= 0) throw std::runtime_error("fréquence d'échantillonnage nulle");
    return static_cast<double>(samples) / static_cast<double>(rate);
}

}  // namespace

double probe_audio_duration(const std::string& file_path) {
    std::string lowered = file_path;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const char* prefix = kAudioPrefix;
    try {
        if (ends_with(lowered, ".wav")) {
            prefix = kWavPrefix;
            return sndfile_length(file_path, /*must_be_wave=*/true);
        }
        if (ends_with(lowered, ".mp3")) return mp3_length(file_path);
        if (ends_with(lowered, ".flac")) return sndfile_length(file_path, /*must_be_wave=*/false);
        throw std::runtime_error("Format de fichier non supporté");
    } catch (const std::exception& e) {
        write_diagnostic(prefix, e.what());
    } catch (...) {
        write_diagnostic(prefix, "");
    }
    return 0.0;
}

double TonnelixApp::get_audio_duration(const QString& file_path) {
    return probe_audio_duration(file_path.toStdString());
}

}  // namespace tonnelix
