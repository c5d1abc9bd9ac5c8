#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// What the tests ask of the operating system that the program itself never does, one
// implementation file per platform (system_posix.cpp, system_windows.cpp), as the program's own
// floor does.
namespace tonnelix::test_support {

// True when the tests run with the power to write through any permission (root on Linux; no
// Windows account bypasses a read-only attribute).
bool runs_as_root();

// The program at `binary`, or a copy of it that the unprivileged user "nobody" can run: as root,
// the tests hand their permission cases to nobody, and a build folder inside a private one (a
// checkout in root's home) is out of nobody's reach. A copy lasts until the test program ends.
std::string runnable_by_nobody(const std::string& binary);

// What the test `filter` names ("Suite.Case") gave when run again, alone, by a copy of this test
// program as user "nobody": permissions bind it, where they never bind root.
struct UnprivilegedRun {
    bool passed;
    std::string output;
};
UnprivilegedRun run_test_as_nobody(const std::string& filter);

// True when a file's read-only mark cannot stop this process writing to it: under Wine the mark
// is the file's permission bits on Linux, and root writes through them.
bool writes_through_read_only_marks();

// Makes the file at `path` read-only for this process itself, root included (on Linux root
// writes through permission bits, so the file is made immutable then, as `chattr +i` does);
// false when the system cannot (a file system without the flag, root under Wine).
bool make_read_only_for_us(const std::string& path);
// Makes it writable again, undoing make_read_only_for_us; false when the system refuses.
bool make_writable_again(const std::string& path);

// Makes a FIFO at `path`; false where the system has none (Windows).
bool make_fifo(const std::string& path);

// Has the system forget the file's contents, as a machine that read or wrote much since would:
// the next read of it goes to the disk. False when they are still in memory after it (a file
// system in memory, or Windows, where no program can ask this).
bool drop_from_memory(const std::string& path);

// The memory this process holds in RAM now, in bytes.
std::size_t resident_bytes();

// Makes `link` a symbolic link to the folder or file `target` (relative to the link's folder, or
// absolute); throws std::filesystem::filesystem_error when the system refuses. The C++ library
// of mingw-w64 has no symbolic links: Windows makes them itself.
void link_to_folder(const std::filesystem::path& target, const std::filesystem::path& link);
void link_to_file(const std::filesystem::path& target, const std::filesystem::path& link);

// Removes `folder` and everything in it, links as links: never what a link leads to, out of the
// tree (std::filesystem::remove_all follows them where the C++ library has no links).
void remove_tree(const std::filesystem::path& folder);

// Makes `folder` reachable as the network share //host/share, as a file server would serve it
// (under Wine through the prefix's dosdevices/unc folder); false where no test can: Linux, whose
// file URLs of another machine name no path, and Windows outside Wine.
bool serve_as_share(const std::string& host, const std::string& share,
                    const std::filesystem::path& folder);

// True when this process could serve, beside the program, the local channel named `channel`
// as the system names it (an abstract socket's name on Linux, a pipe's on Windows).
bool could_serve_beside(const std::string& channel);

// Hands the application's native filters the message the system sends every top-level window
// when the session ends now, as the toolkit's own window procedure hands it, and returns once
// they have seen it (Windows only: Linux ends a session with a signal).
bool deliver_session_end();

}  // namespace tonnelix::test_support
