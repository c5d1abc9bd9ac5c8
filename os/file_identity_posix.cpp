/*
 * Answers what a path names, where it really leads, whether it can be written and whether it lies
 * in a system tree, from stat, canonical and access; failures come back as empty or false, not as
 * errors.
 */
#include "os/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace tonnelix::os {

std::optional<FileIdentity> identity_of(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity(std::uint64_t(info.st_dev), std::uint64_t(info.st_ino));
}

std::optional<std::filesystem::path> real_path(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error) return std::nullopt;
    return real;
}

bool refuses_writes(const std::filesystem::path& path) {
    // errno counts only once access has failed; a missing file gives ENOENT, hence false.
    return ::access(path.c_str(), W_OK) != 0 &&
           (errno == EACCES || errno == EROFS || errno == EPERM);
}

std::optional<std::string> write_refusal(const std::filesystem::path& path) {
    if (::access(path.c_str(), W_OK) == 0) return std::nullopt;
    // Kept at once, before a later call can change errno.
    const int error = errno;
    if (error != EACCES && error != EROFS && error != EPERM) return std::nullopt;
    return std::string(std::strerror(error));
}

bool is_system_folder(const std::filesystem::path& real) {
    for (const char* top : {"/proc", "/sys", "/dev", "/run"}) {
        const std::filesystem::path system(top);
        // Compares whole components, not characters: "/proc" and "/proc/1" match, "/process"
        // doesn't.
        auto [mismatch, _] = std::mismatch(system.begin(), system.end(), real.begin(), real.end());
        if (mismatch == system.end()) return true;
    }
    return false;
}

}  // namespace tonnelix::os
