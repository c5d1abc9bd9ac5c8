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

// True when "fLaC" follows the ID3v2 tags the file begins with (some taggers put one first, and
// a cover picture in it makes it any size), each skipped by its size as libFLAC does; `head` is
// the file's first bytes.
bool is_flac(os::ReadableFile& file, Head head) {
    std::uint64_t at = 0;
    std::array<char, 10> past_head{};
    for (int tags = 0; tags <= kMostTags; ++tags) {
        const Head here =
            at + past_head.size() <= head.size()
                ? head.substr(at, past_head.size())
                : Head(past_head.data(),
                       file.read_at(std::int64_t(at), past_head.data(), past_head.size()));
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

}  // namespace

std::optional<std::string> reason_not_to_play(os::ReadableFile& file,
                                              const std::string& file_path) {
    const AudioFormat* format = audio_format_of(file_path);
    // No ending to hold it to: the mixer goes by the content.
    if (!format) return std::nullopt;
    std::array<char, 16 * 1024> bytes{};
    bool matches = false;
    try {
        const Head head(bytes.data(), file.read_at(0, bytes.data(), bytes.size()));
        switch (format->kind) {
            case AudioKind::wav:
                matches = is_wave(head);
                break;
            case AudioKind::flac:
                matches = is_flac(file, head);
                break;
            case AudioKind::mp3:
                matches = is_mp3(head);
                break;
        }
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    if (!matches) return "le contenu du fichier ne correspond pas à son extension";
    return std::nullopt;
}

std::optional<std::string> reason_not_to_play(const std::string& file_path) {
    const std::filesystem::path path = os::path_of(file_path);
    if (std::optional<std::string> why = os::not_a_regular_file(path)) return why;
    if (!audio_format_of(file_path)) return std::nullopt;
    try {
        // Opened apart from the check above, in case the path became something else since.
        os::ReadableFile file(path);
        return reason_not_to_play(file, file_path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

}  // namespace tonnelix
