#include "playback/audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <stdexcept>
#include <string>

namespace tonnelix {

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
}

AudioOutput::~AudioOutput() {
    shut_down();
}

void AudioOutput::shut_down() {
    if (!open_) return;
    open_ = false;
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace tonnelix
