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
};

// Walks the dropped paths: a folder recursively, depth first, each folder's entries sorted by
// name (byte order), so that which of two equal titles comes first is predictable. A file with
// an ending of kAudioFormats (any letter case) is kept, a link to one followed. Counted as ignored:
// any other file, a path that is not there, a folder that cannot be read, a link leading back into
// a folder being walked, and a path whose name does not survive the trip through the system's
// file name encoding (it could never be opened again). `tick` runs every few milliseconds, so
// the window can repaint during a long walk.
DropWalk walk_drop(const std::vector<std::string>& paths, const std::function<void()>& tick = {});

}  // namespace tonnelix
