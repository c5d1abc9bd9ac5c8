#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tonnelix::os {

// What names one file or folder whatever path leads to it, for as long as it exists: compared,
// never read. Two links to one folder, or a library file and the path it was opened by, give
// equal identities; a file put in its place gives another.
class FileIdentity {
  public:
    // `index_high` holds the upper half of a 128-bit index (ReFS's), 0 where indexes are 64 bits.
    FileIdentity(std::uint64_t volume, std::uint64_t index, std::uint64_t index_high = 0)
        : volume_(volume), index_high_(index_high), index_(index) {}
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    // An order, so identities can be kept in a set.
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;

  private:
    std::uint64_t volume_;
    std::uint64_t index_high_;
    std::uint64_t index_;
};

// The identity of what `path` names, its links followed; none when nothing is there or it cannot
// be asked.
std::optional<FileIdentity> identity_of(const std::filesystem::path& path);

// The absolute path of what `path` names, every link on the way followed and no "." or ".." left,
// as the system resolves it (network paths too: the C++ library of mingw-w64 cannot resolve
// those); none when nothing is there or it cannot be asked.
std::optional<std::filesystem::path> real_path(const std::filesystem::path& path);

// True when the file at `path` is there but the system would refuse to write to it: its
// permissions, a read-only attribute, a file system mounted read-only.
bool refuses_writes(const std::filesystem::path& path);

// The system's own words for why it would refuse to write to the file at `path`, as
// refuses_writes() tells it; none when it would write, or nothing is there.
std::optional<std::string> write_refusal(const std::filesystem::path& path);

// True for the system's own trees, which are endless or hold no files at all (on Linux /proc,
// /sys, /dev and /run); `real` is a canonical path.
bool is_system_folder(const std::filesystem::path& real);

}  // namespace tonnelix::os
