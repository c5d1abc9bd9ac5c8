#include "playback/sdl_sound_backend.h"

#include "library/audio_formats.h"
#include "os/paths.h"
#include "os/readable_file.h"
#include "playback/file_check.h"
#include "playback/read_ahead.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tonnelix {

namespace {

// Mix_OpenAudio opens its device with SDL_OpenAudioDevice, whose first free device is number 2
// (1 is the old single-device interface's). Nothing else in the process opens one.
constexpr SDL_AudioDeviceID kMixerDevice = 2;

// 4,096 frames (93 ms at 44.1 kHz) a mix, which is also what the sound server is asked to hold:
// about 11 wake-ups a second while a track plays, and room enough that a busy machine does not
// starve the server (with half as much, a loaded machine let it run dry now and then, and a
// hole of silence was heard). A pause or a seek is heard within about two mixes.
constexpr int kMixFrames = 4096;

// How many mixes behind the one being handed to it the server plays, as measured on a null sink:
// about one and a quarter through PulseAudio, over two and a half through PipeWire's PulseAudio
// service (both reached through SDL's PulseAudio driver, which cannot tell them apart), about one
// through SDL's own PipeWire driver. Two errs by less than a mix for either server behind the
// PulseAudio driver.
unsigned mixes_behind(const std::string& driver) {
    return driver == "pipewire" ? 1 : 2;
}

// Bytes the reader holds before a stream is handed to the audio thread: about a second of the
// heaviest stream, a WAV of 16-bit stereo.
constexpr std::size_t kReadyAhead = 176400;

// The decoder the file's ending names, as Mix_LoadMUS picks it; the content decides otherwise.
Mix_MusicType music_type_of(const std::string& path) {
    const AudioFormat* format = audio_format_of(path);
    if (!format) return MUS_NONE;
    switch (format->kind) {
        case AudioKind::mp3:
            return MUS_MP3;
        case AudioKind::flac:
            return MUS_FLAC;
        case AudioKind::wav:
            return MUS_WAV;
    }
    return MUS_NONE;
}

std::string mixer_error(const char* what) {
    return std::string(what) + " : " + Mix_GetError();
}

}  // namespace

SdlSoundBackend::SdlSoundBackend() : volume_(MIX_MAX_VOLUME) {
    // SDL would otherwise swallow SIGINT and SIGTERM into events nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

SdlSoundBackend::~SdlSoundBackend() {
    close();
}

// Runs on the mixing thread after every mix, the mixer's lock held. SDL goes on mixing once its
// device is lost (so that programs waiting on it do not hang): the first mix that finds it lost
// says so, at once and with no one polling.
void SdlSoundBackend::after_mix(void* self, Uint8*, int) {
    auto& out = *static_cast<SdlSoundBackend*>(self);
    out.mixes_.fetch_add(1);
    if (!out.lost_.load() && SDL_GetAudioDeviceStatus(kMixerDevice) == SDL_AUDIO_STOPPED) {
        out.lost_.store(true);
    }
    if (out.started_.load()) {
        const double seconds = Mix_GetMusicPosition(nullptr);
        if (seconds >= 0) {
            const unsigned n = out.next_.load();
            out.positions_[n % out.positions_.size()].store(seconds + out.window_start_.load());
            out.next_.store(n + 1);
        }
        if (!Mix_PlayingMusic()) out.ran_out_.store(true);
    }
    if (out.notify_) out.notify_();
}

std::optional<std::string> SdlSoundBackend::open() {
    if (open_) return std::nullopt;
    if (std::optional<std::string> none = open_with(kMixFrames)) return none;
    Mix_VolumeMusic(volume_);
    heard_behind_ = mixes_behind(driver());
    Mix_SetPostMix(&SdlSoundBackend::after_mix, this);
    open_ = true;
    return std::nullopt;
}

std::optional<std::string> SdlSoundBackend::probe() {
    if (open_) return std::nullopt;
    // Short mixes: SDL sleeps two of them on closing.
    if (std::optional<std::string> none = open_with(256)) return none;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return std::nullopt;
}

std::optional<std::string> SdlSoundBackend::open_with(int frames) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::string("SDL audio : ") + SDL_GetError();
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_FLAC);
    mixes_.store(0);
    lost_.store(false);
    // The sound server's own format: 16-bit stereo at 44.1 kHz reaches it unconverted.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, frames) != 0) {
        std::string text = mixer_error("Mix_OpenAudio");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return text;
    }
    return std::nullopt;
}

void SdlSoundBackend::thread_ends() {
    // SDL keeps its error text per thread, freed by itself only for threads it made.
    SDL_TLSCleanup();
}

void SdlSoundBackend::close() {
    if (!open_) return;
    unload();
    // SDL sleeps about two mixes here, on this thread.
    Mix_CloseAudio();
    Mix_Quit();
    // The whole subsystem goes: its connection to a sound server that restarted is dead, and a
    // new one is made at the next open.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
    file_.reset();
    next_file_.reset();
}

void SdlSoundBackend::reset_positions(double seconds) {
    for (auto& p : positions_) p.store(seconds);
}

void SdlSoundBackend::mark_position(double seconds) {
    // The newest only: the mixes before the seek are still being heard.
    positions_[(next_.load() + positions_.size() - 1) % positions_.size()].store(seconds);
}

std::optional<std::string> SdlSoundBackend::look_file(const std::string& path) {
    if (next_file_ && next_path_ == path) return std::nullopt;
    next_file_.reset();
    try {
        // Opening refuses what is not a regular file, and never waits on a FIFO.
        next_file_ = std::make_shared<os::ReadableFile>(os::path_of(path));
        next_path_ = path;
    } catch (const std::runtime_error& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

std::optional<std::string> SdlSoundBackend::open_file(const std::string& path) {
    if (std::optional<std::string> none = look_file(path)) return none;
    if (std::optional<std::string> refused = reason_not_to_play(*next_file_, path)) {
        next_file_.reset();
        return refused;
    }
    return std::nullopt;
}

SdlSoundBackend::Loaded SdlSoundBackend::load_from(double seconds, SDL_RWops* read) const {
    Loaded out;
    SDL_RWops* file = read ? read : ReadAhead::open(file_, readers_);
    if (!file) return out;
    if (wav_) {
        const auto frame =
            static_cast<std::uint64_t>(std::llround(std::max(0.0, seconds) * wav_->rate));
        out.window_start = double(frame) / wav_->rate;
        SDL_RWops* window = open_wav_from(file, *wav_, frame);
        out.music = window ? Mix_LoadMUSType_RW(window, MUS_WAV, 1) : nullptr;
    } else {
        out.music = Mix_LoadMUSType_RW(file, music_type_of(path_), 1);
    }
    // The decoder's first mixes are in memory before the audio thread asks for them.
    if (out.music) ReadAhead::wait_for(file, kReadyAhead);
    return out;
}

std::optional<std::string> SdlSoundBackend::load(const std::string& path, double seconds) {
    unload();
    if (next_file_ && next_path_ == path) {
        file_ = std::move(next_file_);
        next_path_.clear();
    } else if (!file_ || path != path_) {
        return std::string("aucun fichier ouvert pour ") + path;
    }
    path_ = path;
    // The layout is read through the stream's own read-ahead, which then serves the decoder.
    SDL_RWops* read = ReadAhead::open(file_, readers_);
    if (!read) return std::string(SDL_GetError());
    wav_ = read_wav_layout(read);
    // The decoders take the stream from where it stands as the file's start.
    SDL_RWseek(read, 0, RW_SEEK_SET);
    const Loaded loaded = load_from(seconds, read);
    if (!loaded.music) return std::string(Mix_GetError());
    music_ = loaded.music;
    window_start_.store(loaded.window_start);
    // A WAV's window already begins there; a start from the beginning seeks nothing, since a
    // decoder's seek to 0 may skip its first samples.
    if (seconds > 0 && !wav_) start_at_ = seconds;
    reset_positions(wav_ ? window_start_.load() : std::max(0.0, seconds));
    return std::nullopt;
}

std::optional<std::string> SdlSoundBackend::play(bool paused) {
    if (!music_) return std::string("Mix_PlayMusic : aucune piste");
    // Started at its place in one call: a seek after the start would let the first mix out.
    SDL_LockAudioDevice(kMixerDevice);
    const int started =
        start_at_ ? Mix_FadeInMusicPos(music_, 1, 0, *start_at_) : Mix_PlayMusic(music_, 1);
    if (started == 0 && paused) Mix_PauseMusic();
    if (started == 0) started_.store(true);
    SDL_UnlockAudioDevice(kMixerDevice);
    start_at_.reset();
    if (started != 0) return mixer_error("Mix_PlayMusic");
    return std::nullopt;
}

void SdlSoundBackend::pause() {
    // The device keeps running: what it already holds plays out, then silence, and a resume goes
    // on with the very next sample.
    if (music_) Mix_PauseMusic();
}

void SdlSoundBackend::resume() {
    if (music_) Mix_ResumeMusic();
}

std::optional<std::string> SdlSoundBackend::seek(double seconds) {
    if (!music_) return std::string("Mix_SetMusicPosition : aucune piste");
    if (!started_.load()) {
        // Not playing yet: loaded again from there.
        return load(path_, seconds);
    }
    if (!wav_) {
        if (Mix_SetMusicPosition(seconds) != 0) return mixer_error("Mix_SetMusicPosition");
        mark_position(seconds);
        return std::nullopt;
    }
    // A new window from the frame asked for, loaded first, then swapped in between two mixes:
    // what the device already holds plays out, then the file goes on from there, paused if it
    // was. The audio thread never waits for the load's reads.
    const Loaded loaded = load_from(seconds);
    if (!loaded.music) {
        std::string text = Mix_GetError();
        unload();
        return text;
    }
    SDL_LockAudioDevice(kMixerDevice);
    const bool paused = Mix_PausedMusic();
    Mix_HaltMusic();
    _Mix_Music* const old = music_;
    music_ = loaded.music;
    window_start_.store(loaded.window_start);
    const bool started = Mix_PlayMusic(music_, 1) == 0;
    if (started && paused) Mix_PauseMusic();
    ran_out_.store(!started);
    if (started) mark_position(window_start_.load());
    SDL_UnlockAudioDevice(kMixerDevice);
    Mix_FreeMusic(old);
    if (!started) {
        std::string text = Mix_GetError();
        unload();
        return text;
    }
    return std::nullopt;
}

void SdlSoundBackend::unload() {
    started_.store(false);
    ran_out_.store(false);
    start_at_.reset();
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
}

void SdlSoundBackend::set_volume(double volume) {
    volume_ = static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
    if (open_) Mix_VolumeMusic(volume_);
}

double SdlSoundBackend::length() const {
    if (!music_) return 0;
    if (wav_) return double(wav_->data_size / wav_->block) / wav_->rate;
    const double seconds = Mix_MusicDuration(music_);
    return seconds > 0 ? seconds : 0;
}

int SdlSoundBackend::silent_mixes() const {
    // A driver with no server behind it rewinds nothing.
    const std::string name = driver();
    return name == "dummy" || name == "disk" ? 0 : 2;
}

std::string SdlSoundBackend::driver() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "SDL";
}

double SdlSoundBackend::position() const {
    return positions_[(next_.load() + positions_.size() - 1) % positions_.size()].load();
}

double SdlSoundBackend::heard() const {
    return positions_[(next_.load() + positions_.size() - 1 - heard_behind_) % positions_.size()]
        .load();
}

}  // namespace tonnelix
