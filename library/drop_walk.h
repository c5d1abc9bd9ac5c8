#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tonnelix {

// What a drop brings in: the audio files found, in walk order, and how many other entries were
// passed over.
struct DropWalk {
    std::vector<std::string> files;  // paths as the system spells them, in bytes
    int ignored = 0;
    bool cancelled = false;  // stopped by its tick: what it found is incomplete
};

// Walks the dropped paths: a folder recursively, depth first, each folder's entries sorted by
// name (byte order), so that which of two equal titles comes first is predictable. A file with
// an ending of kAudioFormats (any letter case) is kept, a link to one followed. Each folder is
// walked once, however many links lead to it, and the system's own (/proc, /sys, /dev, /run)
// never. Counted as ignored: any other file, a path that is not there, a folder that cannot be
// read or was walked already (a link back into a folder being walked among them), a system
// folder, and a path whose name does not survive the trip through the system's file name
// encoding (it could never be opened again). `tick` runs every few milliseconds, so the window
// can repaint during a long walk; when it gives false, the walk stops there, cancelled.
DropWalk walk_drop(const std::vector<std::string>& paths, const std::function<bool()>& tick = {});

}  // namespace tonnelix
