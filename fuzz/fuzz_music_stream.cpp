// Arbitrary bytes loaded into the music stream and played for a moment on the dummy driver; the
// first byte picks the ending (.wav, .mp3, .flac). Failing to load is fine; crashing is not.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "playback/file_check.h"
#include "playback/sdl_sound_backend.h"

namespace {

tonnelix::SdlSoundBackend* output = nullptr;
std::string dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    dir = "/tmp/tonnelix-fuzz-XXXXXX";
    if (!mkdtemp(dir.data())) std::abort();
    output = new tonnelix::SdlSoundBackend;  // for the process's life, as in the program
    if (output->open()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const endings[] = {".wav", ".mp3", ".flac"};
    const std::string path = dir + "/input" + endings[data[0] % 3];
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
    // What the program refuses before the mixer sees it, as it does.
    if (tonnelix::reason_not_to_play(path)) return 0;
    if (!output->load(path, 0) && !output->play(false)) {
        usleep(2000);  // let the mixer thread decode a little
        (void)output->position();
        (void)output->length();
        (void)output->seek(0.5);
    }
    output->unload();
    return 0;
}
