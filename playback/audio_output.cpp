#include "playback/audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "playback/file_check.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace tonnelix {

namespace {

// Mix_OpenAudio opens its device with SDL_OpenAudioDevice, whose first device is number 2 (1 is the
// old single-device interface's). Nothing else in the process opens one.
constexpr SDL_AudioDeviceID kMixerDevice = 2;

}  // namespace

AudioOutput::AudioOutput() {
    // SDL would otherwise swallow SIGINT and SIGTERM into events nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        throw std::runtime_error(std::string("SDL audio: ") + SDL_GetError());
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_FLAC);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, 2048) != 0) {
        std::string text = std::string("Mix_OpenAudio: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw std::runtime_error(text);
    }
    open_ = true;
    if (SDL_GetAudioDeviceStatus(kMixerDevice) == SDL_AUDIO_PLAYING) device_ = int(kMixerDevice);
    rest();
}

void AudioOutput::rest() {
    if (!device_ || resting_) return;
    // Paused, SDL's thread still wakes every buffer to play silence; holding the device's lock
    // keeps it waiting on that lock instead, at no cost, until wake().
    SDL_PauseAudioDevice(SDL_AudioDeviceID(device_), 1);
    SDL_LockAudioDevice(SDL_AudioDeviceID(device_));
    resting_ = true;
}

void AudioOutput::wake() {
    if (!resting_) return;
    SDL_UnlockAudioDevice(SDL_AudioDeviceID(device_));
    SDL_PauseAudioDevice(SDL_AudioDeviceID(device_), 0);
    resting_ = false;
}

AudioOutput::~AudioOutput() {
    shut_down();
}

void AudioOutput::shut_down() {
    if (!open_) return;
    halt();
    wake();  // closing waits for the thread, which must not be held
    open_ = false;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::halt() {
    if (!open_) return;
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    rest();
}

void AudioOutput::play_file(const std::string& file_path) {
    halt();
    if (!open_) throw std::runtime_error("sortie audio fermée");
    // Checked before the mixer opens it: it would block on a FIFO, or read a huge file that is
    // not what its name says to its end before refusing it.
    if (std::optional<std::string> why = reason_not_to_play(file_path)) {
        throw std::runtime_error(*why);
    }
    music_ = Mix_LoadMUS(file_path.c_str());
    if (!music_) throw std::runtime_error(Mix_GetError());
    wake();
    if (Mix_PlayMusic(music_, 1) != 0) {
        std::string text = Mix_GetError();
        halt();
        throw std::runtime_error(text);
    }
}

void AudioOutput::pause() {
    if (!open_) return;
    Mix_PauseMusic();
    rest();
}

void AudioOutput::resume() {
    if (!open_) return;
    wake();
    Mix_ResumeMusic();
}

void AudioOutput::set_position(double seconds) {
    if (!music_ || Mix_SetMusicPosition(seconds) != 0) {
        throw std::runtime_error(std::string("Mix_SetMusicPosition: ") +
                                 (music_ ? Mix_GetError() : "aucune piste"));
    }
}

long long AudioOutput::position_ms() const {
    if (!music_) return 0;
    double seconds = Mix_GetMusicPosition(music_);
    return seconds < 0 ? 0 : static_cast<long long>(seconds * 1000.0);
}

double AudioOutput::stream_length() const {
    if (!music_) return 0;
    double seconds = Mix_MusicDuration(music_);
    return seconds > 0 ? seconds : 0;
}

void AudioOutput::set_volume(double volume) {
    Mix_VolumeMusic(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
}

double AudioOutput::volume() const {
    return double(Mix_VolumeMusic(-1)) / MIX_MAX_VOLUME;
}

bool AudioOutput::is_active() const {
    return music_ && Mix_PlayingMusic();
}

}  // namespace tonnelix
