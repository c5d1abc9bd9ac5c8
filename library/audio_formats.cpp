/*
 * Uses one table of formats in three ways: to recognise a path by its ending, to build the open
 * dialog's filter, and to list the MIME types. The lookup returns a pointer into that static
 * table, so callers never free it.
 */
#include "library/audio_formats.h"

namespace tonnelix {

std::string ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return lowered;
}

const AudioFormat* audio_format_of(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    // "a/Song.FLAC" gives "FLAC", which matches once lowered; "a.mp3.bak" gives "bak" and "song."
    // gives an empty ending, and neither matches a row.
    const std::string_view ending = path.substr(dot + 1);
    if (ending.find('/') != std::string_view::npos) return nullptr;  // a folder's dot
    const std::string lowered = ascii_lower(ending);
    for (const AudioFormat& format : kAudioFormats) {
        if (format.ending == lowered) return &format;
    }
    return nullptr;
}

QString open_dialog_filter() {
    QStringList patterns;
    for (const AudioFormat& format : kAudioFormats) {
        patterns << QStringLiteral("*.") +
                        QString::fromLatin1(format.ending.data(), qsizetype(format.ending.size()));
    }
    return QStringLiteral("Audio Files (%1)").arg(patterns.join(u' '));
}

QStringList audio_mime_types() {
    QStringList types;
    for (const AudioFormat& format : kAudioFormats) {
        const QString listed =
            QString::fromLatin1(format.mime_types.data(), qsizetype(format.mime_types.size()));
        // "audio/flac;audio/x-flac" becomes two entries; a stray ";" in a row adds no blank one.
        types << listed.split(u';', Qt::SkipEmptyParts);
    }
    return types;
}

}  // namespace tonnelix
