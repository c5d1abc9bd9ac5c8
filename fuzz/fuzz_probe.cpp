// The length probe on arbitrary bytes under one ending (FUZZ_ENDING: ".wav", ".mp3" or ".flac"):
// it must give a finite, non-negative number and never crash, hang or throw.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "playback/duration_probe.h"

namespace {

std::string scratch_file() {
    static const std::string path = [] {
        std::string dir = "/tmp/tonnelix-fuzz-XXXXXX";
        if (!mkdtemp(dir.data())) std::abort();
        return dir + "/input" FUZZ_ENDING;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::freopen("/dev/null", "w", stdout);  // the diagnostic lines
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = scratch_file();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    double seconds = tonnelix::probe_audio_duration(path);
    if (!std::isfinite(seconds) || seconds < 0) std::abort();
    return 0;
}
