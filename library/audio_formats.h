#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace tonnelix {

// The kinds of audio file the program plays; the length probe has a decoder for each.
enum class AudioKind { mp3, flac, wav };

// One kind of audio file: the ending that names it and the MIME types a desktop gives it.
struct AudioFormat {
    AudioKind kind;
    std::string_view ending;      // lower case, without its dot
    std::string_view mime_types;  // separated by ";", as a desktop entry lists them
};

// Every file the program plays, in the order the open dialog lists them. Adding a format is one
// row here and its decoder in the length probe.
inline constexpr AudioFormat kAudioFormats[] = {
    {AudioKind::mp3, "mp3", "audio/mpeg"},
    {AudioKind::flac, "flac", "audio/flac;audio/x-flac"},
    {AudioKind::wav, "wav", "audio/wav;audio/x-wav"},
};

// The text with A to Z lowered and every other byte as it was (endings are ASCII; a title is
// lowered with lower_case instead).
std::string ascii_lower(std::string_view text);

// The format a file path names by the ending of its last component (after its last full stop, in
// any letter case); null for any other ending or none.
const AudioFormat* audio_format_of(std::string_view path);

// The open dialog's filter: "Audio Files (*.mp3 *.flac *.wav)".
QString open_dialog_filter();

// Every MIME type of every format, in the table's order.
QStringList audio_mime_types();

}  // namespace tonnelix
