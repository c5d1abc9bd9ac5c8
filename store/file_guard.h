#pragma once

#include <optional>
#include <string>

#include "os/file_identity.h"

namespace tonnelix {

// The library file a connection opened by its path, held to that path: the user may move,
// delete or replace the file under a running program, and a change made to a file no longer at
// the path would be lost with it.
class FileGuard {
  public:
    // Notes the file at `path` now, as the one opened.
    explicit FileGuard(std::string path);

    const std::string& path() const { return path_; }
    // True while the file at the path is still the one noted.
    bool still_at_path() const;
    // Throws LibraryMoved when the file is no longer at the path.
    void check_at_path() const;
    // Throws LibraryMoved when the file is no longer at the path, and DatabaseError with the
    // system's reason when it cannot be written (made read-only since it was opened, the open
    // connection could still write to it, against the user's wish); a change may begin otherwise.
    void check_writable() const;
    // Notes the engine's log and shared memory beside the file, once they are made.
    void note_companions();
    // Removes the log and shared memory noted, if they are still the ones the engine made, once
    // the file has gone from the path: named after the path, left there they would be read as
    // the log of whatever file is at the path now, and shadow its rows.
    void remove_stale_companions() const;

  private:
    std::string path_;
    std::optional<os::FileIdentity> id_;  // the file found at the path when it was opened
    std::optional<os::FileIdentity> wal_, shm_;
};

}  // namespace tonnelix
