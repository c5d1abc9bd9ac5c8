#pragma once

#include <QString>
#include <QStringList>

namespace tonnelix {

// What the program's arguments ask for.
struct CommandLine {
    enum class Request { run, help, version, unknown_option, name_shortcut };
    Request request = Request::run;
    QStringList files;  // the paths and URIs given, in their order
    QString unknown;    // the option not understood, for unknown_option
    // --user-library: run in the user's library folder (the desktop's starts pass it), not in
    // the folder the program was started in.
    bool user_library = false;
    // --name-shortcut FILE, which the installer runs once and no user needs (so the usage does
    // not name it): give the Windows shortcut FILE the program's name for the taskbar.
    QString shortcut;
};

// Reads the arguments after the program's name: --help (or -h), --version, --user-library and
// --name-shortcut FILE;
// "--" ends the options; any other argument that begins with "-" is an unknown option; the rest are
// files.
CommandLine read_command_line(int argc, char** argv);

// The short usage text for --help and for an unknown option, one line.
QString usage_text();

}  // namespace tonnelix
