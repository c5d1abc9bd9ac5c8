/*
 * Turns the program's arguments into a CommandLine in one pass from left to right, and holds the
 * usage text. Files and --user-library add up as the loop goes on, while help, version, a shortcut
 * to name and an unknown option return at once: the first of these decides, and what follows it is
 * not looked at.
 */
#include "app/command_line.h"

#include <QFile>

namespace tonnelix {

CommandLine read_command_line(int argc, char** argv) {
    CommandLine line;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        // As the system spells file names, so a name that is not UTF-8 still names its file.
        const QString argument = QFile::decodeName(argv[i]);
        // A lone "-" counts as a file, and so does whatever follows "--": "-- --help" gives one
        // file named "--help".
        if (options_ended || !argument.startsWith(u'-') || argument == QStringLiteral("-")) {
            line.files << argument;
        } else if (argument == QStringLiteral("--")) {
            options_ended = true;
        } else if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
            line.request = CommandLine::Request::help;
            return line;
        } else if (argument == QStringLiteral("--user-library")) {
            line.user_library = true;
        } else if (argument == QStringLiteral("--name-shortcut") && i + 1 < argc) {
            line.request = CommandLine::Request::name_shortcut;
            line.shortcut = QFile::decodeName(argv[++i]);
            return line;
        } else if (argument == QStringLiteral("--version")) {
            line.request = CommandLine::Request::version;
            return line;
        } else {
            // Also reached by --name-shortcut as the last argument, since it needs a FILE after
            // it.
            line.request = CommandLine::Request::unknown_option;
            line.unknown = argument;
            return line;
        }
    }
    return line;
}

QString usage_text() {
    return QStringLiteral(
        "Utilisation : tonnelix [--help] [--version] [--user-library] [FICHIER | URI file://] : "
        "lit "
        "le fichier (MP3, FLAC ou WAV) dans le Tonnelix déjà ouvert, ou en ouvre un ; "
        "--user-library garde la bibliothèque dans le dossier de l'utilisateur.");
}

}  // namespace tonnelix
