#pragma once

#include <string>

namespace tonnelix {

// The playing length of an audio file in seconds, chosen by its ending (see
// kAudioFormats, in any letter case); 0 with one diagnostic line on standard output when no length
// can be read. Never throws.
double probe_audio_duration(const std::string& file_path);

}  // namespace tonnelix
