#pragma once

#include <QObject>
#include <memory>

namespace tonnelix {

class TonnelixApp;

// Ties `app` to the desktop for as long as the object lives; none, with one diagnostic line,
// when the desktop has no room for it. One file per platform: on Linux the media controls on the
// session bus, where a second start finds them (desktop_link_dbus.cpp); on Windows the media
// keys and the windows' frames (desktop_link_windows.cpp). A second start on the same library
// finds the first by its claim (os/instance_claim.h) on both.
std::unique_ptr<QObject> link_to_desktop(TonnelixApp& app);

}  // namespace tonnelix
