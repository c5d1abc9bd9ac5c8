#pragma once

#include <stop_token>
#include <string>

namespace tonnelix {

// The playing length of an audio file in seconds, chosen by its ending (see
// kAudioFormats, in any letter case); 0 with one diagnostic line on standard output when no length
// can be read. The file is opened once, and never waited on when it is not a regular file. Once
// `stop` is asked, gives 0 at its next read, with no line. Never throws.
double probe_audio_duration(const std::string& file_path, std::stop_token stop = {});

}  // namespace tonnelix
