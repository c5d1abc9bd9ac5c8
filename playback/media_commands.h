#pragma once

#include <QString>
#include <functional>

namespace tonnelix {

// What the desktop's side of the program (media controls, media keys, the hand-over of a
// second start) asks of the rest of it.
struct MediaCommands {
    std::function<void()> quit;   // as the window manager's close request
    std::function<void()> raise;  // shows and raises the main window
    // Plays a local audio file that exists and has a known ending, without adding it anywhere.
    std::function<void(const QString& file_path)> open_file;
    // What `tonnelix ARGUMENT` asks of the program already running: plays the file it names as
    // open_file does, or shows the error box.
    std::function<void(const QString& argument)> open_argument;
    // True while the program runs a handler with a loop of its own (a box, an import, a drop):
    // a bus call that could start a track, and so open a box, is refused then, never run inside.
    std::function<bool()> busy;
};

}  // namespace tonnelix
