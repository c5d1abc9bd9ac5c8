#pragma once

#include <QString>
#include <optional>

namespace tonnelix {

// The local audio file that `argument` names, as an absolute path: a file:// URI, or, when
// `paths_too`, a path (relative ones from the working directory). No value when it names none
// (another scheme, an empty path, an ending the program does not play), with the reason in `why`
// when it is given. Reads the name alone: the file itself is not looked at.
std::optional<QString> audio_file_named(const QString& argument, bool paths_too,
                                        QString* why = nullptr);

// True when `argument` is written as a URI (a scheme and a colon) rather than as a path.
bool looks_like_uri(const QString& argument);

}  // namespace tonnelix
