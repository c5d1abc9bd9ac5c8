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

}  // namespace

std::optional<std::string> reason_not_to_play(const std::string& file_path) {
    const std::filesystem::path path = os::path_of(file_path);
    if (std::optional<std::string> why = os::not_a_regular_file(path)) return why;
    const AudioFormat* format = audio_format_of(file_path);
    if (!format) return std::nullopt;  // no ending to hold it to: the mixer goes by the content
    std::array<char, 16 * 1024> bytes{};
    std::size_t got = 0;
    try {
        // Opened apart from the check above, in case the path became something else since.
        os::ReadableFile file(path);
        got = file.read(bytes.data(), bytes.size());
    } catch (const std::runtime_error& e) {
        return std::string(e.what());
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
    if (!matches) return std::string("le contenu du fichier ne correspond pas à son extension");
    return std::nullopt;
}

}  // namespace tonnelix
