#pragma once

#include <QObject>
#include <memory>

namespace tonnelix {

class CommandTable;

// The keyboard's media keys (play/pause, stop) while another program's window is in front, for
// as long as the object lives: held only while a track is loaded, so that a browser or another
// player in front has them the rest of the time, each press handed to `commands`. One file per
// platform: on Windows the system's hot keys (os/media_keys.h); none on Linux, where the desktop
// itself takes the keys and calls the media controls (desktop/media_link.h). Null, with one
// diagnostic line, when the system refuses.
std::unique_ptr<QObject> take_media_keys(CommandTable& commands);

}  // namespace tonnelix
