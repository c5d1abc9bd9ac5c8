#pragma once

#include <QObject>
#include <memory>

namespace tonnelix {

class CommandTable;

// The desktop's media controls, tied to the program for as long as the object lives, their
// commands handed to `commands`; none, with one diagnostic line, when the desktop has no room for
// them. One file per platform: on Linux MPRIS2 on the session bus, where the desktop's media keys
// and sound menu reach them and a second start finds them (media_link_posix.cpp); none on
// Windows, which has no session bus: the media keys are desktop/media_keys.h's there.
std::unique_ptr<QObject> link_media_controls(CommandTable& commands);

}  // namespace tonnelix
