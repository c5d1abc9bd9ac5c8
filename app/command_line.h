#pragma once

#include <QString>
#include <QStringList>

namespace tonnelix {

// What the program's arguments ask for.
struct CommandLine {
    enum class Request { run, help, version, unknown_option };
    Request request = Request::run;
    QStringList files;  // the paths and URIs given, in their order
    QString unknown;    // the option not understood, for unknown_option
    // --user-library: run in the user's library folder (the desktop's starts pass it), not in
    // the folder the program was started in.
    bool user_library = false;
};

// Reads the arguments after the program's name: --help (or -h), --version and --user-library;
// "--" ends the options; any other argument that begins with "-" is an unknown option; the rest are
// files.
CommandLine read_command_line(int argc, char** argv);

// The short usage text for --help and for an unknown option, one line.
QString usage_text();

}  // namespace tonnelix
