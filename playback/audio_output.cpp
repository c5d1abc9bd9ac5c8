#include "playback/audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "playback/file_check.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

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

// Once the stream has given its last sample, what it gave is still on its way: in SDL's buffer
// and in the sound server's. Resting the device before then cuts the track's end.
constexpr std::chrono::milliseconds kTail{400};

// A track that the player ends while the stream still holds more than this is halted, not
// drained: its length was probed shorter than what the stream plays.
constexpr double kMostToDrain = 1.0;

// Mixes of silence a stream starts with (see wait_for_stream_to_run).
constexpr int kSilentMixes = 2;

}  // namespace

// Runs on the mixing thread after every mix, the mixer's lock held. SDL goes on mixing once its
// device is lost (so that programs waiting on it do not hang): the first mix that finds it lost
// says so, at once and with no one polling.
void AudioOutput::after_mix(void* self, Uint8*, int) {
    auto& out = *static_cast<AudioOutput*>(self);
    out.mixes_.fetch_add(1, std::memory_order_relaxed);
    if (out.lost_.load()) return;
    if (SDL_GetAudioDeviceStatus(kMixerDevice) == SDL_AUDIO_STOPPED) {
        out.lost_.store(true);
        if (out.on_lost_) out.on_lost_();
        return;
    }
    // The stream the mixer plays, not music_, which the event loop may be swapping right now.
    const double seconds = Mix_GetMusicPosition(nullptr);
    if (seconds >= 0) {
        out.heard_ms_.store(std::llround((seconds + out.window_start_.load()) * 1000.0),
                            std::memory_order_relaxed);
    }
}

// A sound server that takes a new stream, or one that ran dry while the output rested, rewinds
// its own buffer to start it sooner, and the samples it had rendered over are never heard: the
// first milliseconds of a track were lost. Once the server has asked for the stream's second mix
// it is running, only silence went through that rewind, and a device lost while the output
// rested has been found lost. Bounded, for a server that is slow to start.
void AudioOutput::wait_for_stream_to_run() const {
    // A driver with no server behind it rewinds nothing.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0)) return;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (mixes_.load(std::memory_order_relaxed) < kSilentMixes &&
           std::chrono::steady_clock::now() < give_up) {
        SDL_Delay(1);
    }
}

AudioOutput::AudioOutput() : volume_(MIX_MAX_VOLUME) {
    // SDL would otherwise swallow SIGINT and SIGTERM into events nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    open_device();
    open_ = true;
    rest();
}

AudioOutput::~AudioOutput() {
    shut_down();
}

void AudioOutput::open_device() {
    if (device_open_) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        throw OutputUnavailable(std::string("SDL audio : ") + SDL_GetError());
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_FLAC);
    // The sound server's own format: 16-bit stereo at 44.1 kHz reaches it unconverted.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kMixFrames) != 0) {
        std::string text = std::string("Mix_OpenAudio : ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw OutputUnavailable(text);
    }
    Mix_VolumeMusic(volume_);
    device_open_ = true;
    mixes_.store(0);
    lost_.store(false);
    Mix_SetPostMix(&AudioOutput::after_mix, this);
}

void AudioOutput::rest() {
    if (!device_open_ || resting_) return;
    // Paused, SDL's thread still wakes every mix to play silence; holding the device's lock keeps
    // it waiting on that lock instead, at no cost, until wake(). (Closing the device would free
    // the thread too, but SDL then sleeps for two mixes on the event loop.)
    SDL_PauseAudioDevice(kMixerDevice, 1);
    SDL_LockAudioDevice(kMixerDevice);
    resting_ = true;
}

void AudioOutput::wake() {
    if (!resting_) return;
    mixes_.store(0);
    SDL_UnlockAudioDevice(kMixerDevice);
    SDL_PauseAudioDevice(kMixerDevice, 0);
    resting_ = false;
}

void AudioOutput::run_device() {
    if (device_open_ && resting_) {
        wake();
        wait_for_stream_to_run();
        // Lost while it rested (the sound server restarted meanwhile): opened anew.
        if (lost_.load()) close_device();
    }
    if (device_open_) return;
    open_device();
    wait_for_stream_to_run();
}

void AudioOutput::close_device() {
    if (!device_open_) return;
    free_music();
    wake();  // closing waits for the thread, which must not be held
    Mix_CloseAudio();
    Mix_Quit();
    // The whole subsystem goes: its connection to a sound server that restarted is dead, and a
    // new one is made at the next open.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_open_ = false;
}

void AudioOutput::free_music() {
    draining_ = false;
    ran_out_at_.reset();
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
}

void AudioOutput::shut_down() {
    if (!open_) return;
    close_device();
    open_ = false;
}

void AudioOutput::halt() {
    free_music();
    rest();
}

void AudioOutput::load(double start_seconds) {
    window_start_.store(0);
    if (wav_) {
        const auto frame =
            static_cast<std::uint64_t>(std::llround(std::max(0.0, start_seconds) * wav_->rate));
        window_start_.store(double(frame) / wav_->rate);
        SDL_RWops* window = open_wav_from(path_, *wav_, frame);
        music_ = window ? Mix_LoadMUSType_RW(window, MUS_WAV, 1) : nullptr;
    } else {
        music_ = Mix_LoadMUS(path_.c_str());
    }
}

void AudioOutput::play_file(const std::string& file_path, double start_seconds) {
    if (!open_) throw std::runtime_error("sortie audio fermée");
    free_music();
    // Checked before the mixer opens it: it would block on a FIFO, or read a huge file that is
    // not what its name says to its end before refusing it.
    if (std::optional<std::string> why = reason_not_to_play(file_path)) {
        rest();
        throw std::runtime_error(*why);
    }
    run_device();
    path_ = file_path;
    wav_ = read_wav_layout(file_path);
    load(start_seconds);
    if (!music_) {
        std::string text = Mix_GetError();
        rest();
        throw std::runtime_error(text);
    }
    // Started at its place in one call: a seek after the start would let the first mix out. A
    // WAV's window already begins there; a start from the beginning seeks nothing, since a
    // decoder's seek to 0 may skip its first samples.
    const int started = start_seconds > 0 && !wav_ ? Mix_FadeInMusicPos(music_, 1, 0, start_seconds)
                                                   : Mix_PlayMusic(music_, 1);
    if (started != 0) {
        std::string text = Mix_GetError();
        halt();
        throw std::runtime_error(text);
    }
}

void AudioOutput::pause() {
    // The device keeps running: what it already holds plays out, then silence, and a resume goes
    // on with the very next sample.
    if (music_ && !draining_) Mix_PauseMusic();
}

void AudioOutput::resume() {
    if (music_ && !draining_) Mix_ResumeMusic();
}

void AudioOutput::drain() {
    if (!music_ || draining_) return;
    if (Mix_PausedMusic() || stream_length() - position_ms() / 1000.0 > kMostToDrain) {
        halt();
        return;
    }
    draining_ = true;
}

std::optional<std::string> AudioOutput::check() {
    if (!device_open_) return std::nullopt;
    if (lost_.load()) {
        const char* driver = SDL_GetCurrentAudioDriver();
        std::string reason = std::string(driver ? driver : "SDL") + " : périphérique perdu";
        close_device();
        return reason;
    }
    if (draining_ && !Mix_PlayingMusic()) {
        const auto now = std::chrono::steady_clock::now();
        if (!ran_out_at_) ran_out_at_ = now;
        if (now - *ran_out_at_ >= kTail) halt();
    }
    return std::nullopt;
}

void AudioOutput::set_loss_notifier(std::function<void()> notify) {
    // Resting, the event loop holds the lock already (it is recursive).
    if (device_open_) SDL_LockAudioDevice(kMixerDevice);
    on_lost_ = std::move(notify);
    if (device_open_) SDL_UnlockAudioDevice(kMixerDevice);
}

void AudioOutput::set_position(double seconds) {
    if (!music_ || draining_) throw std::runtime_error("Mix_SetMusicPosition : aucune piste");
    if (!wav_) {
        if (Mix_SetMusicPosition(seconds) != 0) {
            throw std::runtime_error(std::string("Mix_SetMusicPosition : ") + Mix_GetError());
        }
        return;
    }
    // A new window from the frame asked for, swapped in between two mixes: what the device
    // already holds plays out, then the file goes on from there, paused if it was.
    SDL_LockAudioDevice(kMixerDevice);
    const bool paused = Mix_PausedMusic();
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    load(seconds);
    const bool started = music_ && Mix_PlayMusic(music_, 1) == 0;
    if (started && paused) Mix_PauseMusic();
    SDL_UnlockAudioDevice(kMixerDevice);
    if (!started) {
        std::string text = Mix_GetError();
        free_music();
        throw std::runtime_error(text);
    }
}

long long AudioOutput::position_ms() const {
    if (!music_) return 0;
    double seconds = Mix_GetMusicPosition(music_);
    if (seconds < 0) seconds = 0;
    return static_cast<long long>((seconds + window_start_.load()) * 1000.0);
}

double AudioOutput::stream_length() const {
    if (!music_) return 0;
    if (wav_) return double(wav_->data_size / wav_->block) / wav_->rate;
    double seconds = Mix_MusicDuration(music_);
    return seconds > 0 ? seconds : 0;
}

void AudioOutput::set_volume(double volume) {
    volume_ = static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
    if (device_open_) Mix_VolumeMusic(volume_);
}

double AudioOutput::volume() const {
    return double(volume_) / MIX_MAX_VOLUME;
}

bool AudioOutput::is_active() const {
    return music_ && !draining_ && Mix_PlayingMusic();
}

}  // namespace tonnelix
