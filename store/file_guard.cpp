/*
 * Recognises files by identity rather than by name: what the constructor found at the path is
 * compared with a fresh look-up on each check. The write check starts with the path check, so a
 * replaced file is reported as moved before its permissions are asked about.
 */
#include "store/file_guard.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "os/paths.h"
#include "store/errors.h"

namespace tonnelix {

namespace {

std::optional<os::FileIdentity> file_at(const std::string& path) {
    return os::identity_of(os::path_of(path));
}

}  // namespace

FileGuard::FileGuard(std::string path) : path_(std::move(path)), id_(file_at(path_)) {}

bool FileGuard::still_at_path() const {
    // A file not found at construction never counts as present, even though two empty identities
    // would compare equal.
    return id_ && file_at(path_) == id_;
}

void FileGuard::check_at_path() const {
    if (!still_at_path()) {
        throw LibraryMoved("le fichier " + path_ + " a été déplacé ou remplacé");
    }
}

void FileGuard::check_writable() const {
    check_at_path();
    if (std::optional<std::string> refusal = os::write_refusal(os::path_of(path_))) {
        throw DatabaseError("le fichier est en lecture seule : " + *refusal,
                            LibraryAccess::writing);
    }
}

void FileGuard::note_companions() {
    wal_ = file_at(path_ + "-wal");
    shm_ = file_at(path_ + "-shm");
}

void FileGuard::remove_stale_companions() const {
    if (still_at_path()) return;
    for (const auto& [suffix, made] : {std::pair{"-wal", wal_}, {"-shm", shm_}}) {
        std::error_code ignored;  // gone already, or held: nothing more can be done
        // A companion never noted, or since replaced by another file, is left alone.
        if (made && file_at(path_ + suffix) == made) {
            std::filesystem::remove(os::path_of(path_ + suffix), ignored);
        }
    }
}

}  // namespace tonnelix
