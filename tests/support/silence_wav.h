#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace tonnelix::test_support {

// Writes a mono 8 kHz WAV of silence lasting `seconds`: a track long enough to outlast a test.
inline void write_silence_wav(const std::string& file, int seconds) {
    const std::uint32_t rate = 8000, data = rate * 2 * static_cast<std::uint32_t>(seconds);
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4), u32(36 + data), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
    u32(rate), u32(rate * 2), u16(2), u16(16), out.write("data", 4), u32(data);
    out << std::string(data, '\0');
}

}  // namespace tonnelix::test_support
