#include "playback/file_check.h"

#include <array>
#include <stdexcept>
#include <string_view>

#include "library/audio_formats.h"
#include "os/paths.h"
#include "os/readable_file.h"

namespace tonnelix {

namespace {

using Head = std::string_view;

// An ID3v2 tag's whole size (its header included) when the bytes begin with one, else 0.
std::size_t id3_size(Head head) {
    if (head.size() < 10 || head.substr(0, 3) != "ID3") return 0;
    std::size_t size = 0;
    for (int i = 6; i < 10; ++i) size = (size << 7) | (static_cast<unsigned char>(head[i]) & 0x7F);
    return 10 + size;
}

bool is_wave(Head head) {
    return head.size() >= 12 &&
           (head.substr(0, 4) == "RIFF" || head.substr(0, 4) == "RF64" ||
            head.substr(0, 4) == "BW64") &&
           head.substr(8, 4) == "WAVE";
}

bool is_flac(Head head) {
    const std::size_t tag = id3_size(head);  // some taggers put one first
    return head.size() >= tag + 4 && head.substr(tag, 4) == "fLaC";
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
    try {
        if (may_wait) {
            got = file.read_at(0, bytes.data(), bytes.size());
        } else if (std::optional<std::size_t> read =
                       file.read_if_in_memory(bytes.data(), bytes.size())) {
            got = *read;
        } else {
            return std::nullopt;
        }
    } catch (const std::runtime_error& e) {
        return refused(e.what());
    }
    const Head head(bytes.data(), got);
    bool matches = false;
    switch (format->kind) {
        case AudioKind::wav:
            matches = is_wave(head);
            break;
        case AudioKind::flac:
            matches = is_flac(head);
            break;
        case AudioKind::mp3:
            matches = is_mp3(head);
            break;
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
