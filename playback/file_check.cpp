#include "playback/file_check.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "library/audio_formats.h"
#include "os/paths.h"
#include "os/readable_file.h"

namespace tonnelix {

namespace {

using Head = std::string_view;

// How many ID3v2 tags in a row a FLAC file may begin with; each one is skipped by its size.
constexpr int kMostTags = 16;

// An ID3v2 tag's whole size (its header, and its footer when flag 0x10 says it has one, included)
// when the bytes begin with one, else 0. The size is syncsafe: seven bits a byte.
std::uint64_t id3_size(Head head) {
    if (head.size() < 10 || head.substr(0, 3) != "ID3") return 0;
    std::uint64_t size = 0;
    for (int i = 6; i < 10; ++i) size = (size << 7) | (static_cast<unsigned char>(head[i]) & 0x7F);
    const bool footer = (static_cast<unsigned char>(head[5]) & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

bool is_wave(Head head) {
    return head.size() >= 12 &&
           (head.substr(0, 4) == "RIFF" || head.substr(0, 4) == "RF64" ||
            head.substr(0, 4) == "BW64") &&
           head.substr(8, 4) == "WAVE";
}

// Reads up to `size` bytes at `offset`; with `may_wait` false, only when they are in memory
// already (no value otherwise).
std::optional<std::size_t> read_at(os::ReadableFile& file, std::uint64_t offset, char* out,
                                   std::size_t size, bool may_wait) {
    if (file.seek(std::int64_t(offset), os::ReadableFile::From::start) < 0) return 0;
    if (may_wait) return file.read(out, size);
    return file.read_if_in_memory(out, size);
}

// True when "fLaC" follows the ID3v2 tags the file begins with (some taggers put one first, and
// a cover picture in it makes it any size), each skipped by its size as libFLAC does; `head` is
// the file's first bytes. No value when bytes past `head` are needed, are not in memory, and may
// not be waited for.
std::optional<bool> is_flac(os::ReadableFile& file, Head head, bool may_wait) {
    std::uint64_t at = 0;
    std::array<char, 10> past_head{};
    for (int tags = 0; tags <= kMostTags; ++tags) {
        Head here;
        if (at + past_head.size() <= head.size()) {
            here = head.substr(at, past_head.size());
        } else {
            const std::optional<std::size_t> got =
                read_at(file, at, past_head.data(), past_head.size(), may_wait);
            if (!got) return std::nullopt;
            here = Head(past_head.data(), *got);
        }
        const std::uint64_t tag = id3_size(here);
        if (tag == 0) return here.substr(0, 4) == "fLaC";
        at += tag;
    }
    return false;
}

// A tag, or an MPEG audio frame header somewhere in what was read: decoders skip junk before it.
bool is_mp3(Head head) {
    if (id3_size(head) > 0) return true;
    for (std::size_t i = 0; i + 1 < head.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(head[i]);
        const auto b1 = static_cast<unsigned char>(head[i + 1]);
        const bool sync = b0 == 0xFF && (b1 & 0xE0) == 0xE0;
        const bool known_version = (b1 & 0x18) != 0x08;
        const bool known_layer = (b1 & 0x06) != 0x00;
        if (sync && known_version && known_layer) return true;
    }
    return false;
}

FileVerdict refused(std::string reason) {
    return FileVerdict{FileVerdict::Kind::refused, std::move(reason)};
}

// The check of the open file's first bytes; with `may_wait` false, no value when they would come
// from the disk.
std::optional<FileVerdict> check_open(os::ReadableFile& file, const std::string& file_path,
                                      bool may_wait) {
    const AudioFormat* format = audio_format_of(file_path);
    // No ending to hold it to: the mixer goes by the content.
    if (!format) return FileVerdict{FileVerdict::Kind::fine, {}};
    std::array<char, 16 * 1024> bytes{};
    std::size_t got = 0;
    bool matches = false;
    try {
        if (may_wait) {
            got = file.read_at(0, bytes.data(), bytes.size());
        } else if (std::optional<std::size_t> read =
                       file.read_if_in_memory(bytes.data(), bytes.size())) {
            got = *read;
        } else {
            return std::nullopt;
        }
        const Head head(bytes.data(), got);
        switch (format->kind) {
            case AudioKind::wav:
                matches = is_wave(head);
                break;
            case AudioKind::flac: {
                const std::optional<bool> flac = is_flac(file, head, may_wait);
                if (!flac) return std::nullopt;
                matches = *flac;
                break;
            }
            case AudioKind::mp3:
                matches = is_mp3(head);
                break;
        }
    } catch (const std::runtime_error& e) {
        return refused(e.what());
    }
    if (!matches) return refused("le contenu du fichier ne correspond pas à son extension");
    return FileVerdict{FileVerdict::Kind::fine, {}};
}

// The check itself; with `may_wait` false, no value when its bytes would come from the disk.
std::optional<FileVerdict> check(const std::string& file_path, bool may_wait) {
    const std::filesystem::path path = os::path_of(file_path);
    if (std::optional<std::string> why = os::not_a_regular_file(path)) return refused(*why);
    if (!audio_format_of(file_path)) return FileVerdict{FileVerdict::Kind::fine, {}};
    try {
        // Opened apart from the check above, in case the path became something else since.
        os::ReadableFile file(path);
        return check_open(file, file_path, may_wait);
    } catch (const std::runtime_error& e) {
        return refused(e.what());
    }
}

}  // namespace

std::optional<std::string> reason_not_to_play(const std::string& file_path) {
    const FileVerdict verdict = *check(file_path, true);
    if (verdict.kind == FileVerdict::Kind::refused) return verdict.reason;
    return std::nullopt;
}

std::optional<std::string> reason_not_to_play(os::ReadableFile& file,
                                              const std::string& file_path) {
    const FileVerdict verdict = *check_open(file, file_path, true);
    if (verdict.kind == FileVerdict::Kind::refused) return verdict.reason;
    return std::nullopt;
}

FileVerdict check_without_waiting(const std::string& file_path) {
    if (std::optional<FileVerdict> verdict = check(file_path, false)) return *verdict;
    return FileVerdict{FileVerdict::Kind::undecided, {}};
}

}  // namespace tonnelix
