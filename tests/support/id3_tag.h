#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tonnelix::test_support {

// Four bytes of seven bits each, as ID3v2 writes its sizes.
inline std::string syncsafe(std::uint32_t size) {
    std::string out(4, '\0');
    for (int i = 3; i >= 0; --i, size >>= 7) out[std::size_t(i)] = char(size & 0x7F);
    return out;
}

// A picture's bytes as a file holds them: a PNG's signature, then bytes with no 0xFF among them.
inline std::string picture_bytes(std::size_t size) {
    std::string picture = "\x89PNG\r\n\x1a\n";
    for (std::size_t i = picture.size(); i < size; ++i) picture += char(i * 7 % 251);
    return picture;
}

// An ID3v2 tag as taggers put one before an audio stream: version 2.`major` (3 or 4), one
// picture frame of `picture_size` bytes (a cover, which makes a tag long), and a footer after
// it when `footer` (2.4 only). The picture holds no 0xFF byte, so nothing in it looks like the
// start of an audio frame.
inline std::string id3v2_tag(int major, std::size_t picture_size, bool footer = false) {
    const std::string body = std::string(1, '\0') + "image/png" + '\0' + '\x03' + '\0' +
                             test_support::picture_bytes(picture_size);
    const auto size = std::uint32_t(body.size());
    std::string frame_size;
    if (major == 4) {
        frame_size = syncsafe(size);
    } else {
        for (int shift = 24; shift >= 0; shift -= 8) frame_size += char((size >> shift) & 0xFF);
    }
    const std::string frames = "APIC" + frame_size + std::string(2, '\0') + body;
    const char flags = footer ? char(0x10) : char(0);
    const std::string rest =
        std::string(1, char(major)) + '\0' + flags + syncsafe(std::uint32_t(frames.size()));
    return "ID3" + rest + frames + (footer ? "3DI" + rest : std::string());
}

}  // namespace tonnelix::test_support
