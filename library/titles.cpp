#include "library/titles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tonnelix {

QString title_from_path(const QString& path) {
    qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(u'\\'));
    QString base = path.mid(slash + 1);
    qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return base;  // no extension, or the name is nothing but one
    return base.left(dot);
}

namespace {

bool is_cased_letter(QChar c) {
    return c.isLetter() && (c.isUpper() || c.isLower() || c.isTitleCase());
}

}  // namespace

QString lower_case(const QString& text) {
    QString lowered = text.toLower();
    if (!text.contains(u'Σ') || lowered.size() != text.size()) return lowered;
    // Capital sigma at the end of a word lowers to the final form, as Unicode's special casing
    // says; the toolkit only knows the plain mapping.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'Σ') continue;
        bool after_letter = i > 0 && is_cased_letter(text[i - 1]);
        bool before_letter = i + 1 < text.size() && is_cased_letter(text[i + 1]);
        if (after_letter && !before_letter) lowered[i] = u'ς';
    }
    return lowered;
}

namespace {

constexpr char32_t kNotAlone = 0xFFFFFFFF;

// For each code point of the basic plane, its lower-cased form when that is one code point that
// lower_case gives whatever surrounds it; kNotAlone for the others (capital sigma, whose form
// depends on the next letter, and any that lowers to more than one code point).
const std::vector<char32_t>& lower_case_table() {
    static const std::vector<char32_t> table = [] {
        std::vector<char32_t> lowered(0x10000, kNotAlone);
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c >= 0xD800 && c < 0xE000) continue;
            const QString one = QString(QChar(char16_t(c))).toLower();
            if (one.size() == 1 && !one[0].isSurrogate()) lowered[c] = one[0].unicode();
        }
        lowered[u'Σ'] = kNotAlone;
        return lowered;
    }();
    return table;
}

// Appends the lower-cased form of `title` code point by code point; false, with `out` as it was,
// when one of them is not lowered alone.
bool append_lowered_alone(std::string& out, std::string_view title) {
    constexpr std::uint64_t kEach = 0x0101010101010101u;
    const std::vector<char32_t>& table = lower_case_table();
    const std::size_t at = out.size();
    for (std::size_t i = 0; i < title.size();) {
        // Most titles are mostly ASCII: a word of it at a time, each capital's 0x20 bit set (the
        // sums carry into a byte's top bit from 'A' on and from '[' on, never into the next byte).
        if (std::uint64_t word; i + 8 <= title.size()) {
            std::memcpy(&word, title.data() + i, 8);
            if ((word & kEach * 0x80) == 0) {
                const std::uint64_t capitals =
                    (word + kEach * (0x80 - 'A')) & ~(word + kEach * (0x80 - '[')) & kEach * 0x80;
                word |= capitals >> 2;
                char bytes[8];
                std::memcpy(bytes, &word, 8);
                out.append(bytes, 8);
                i += 8;
                continue;
            }
        }
        const auto lead = static_cast<unsigned char>(title[i]);
        if (lead < 0x80) {
            out.push_back(lead >= 'A' && lead <= 'Z' ? char(lead - 'A' + 'a') : char(lead));
            ++i;
            continue;
        }
        char32_t c = 0;
        if (lead >= 0xC0 && lead < 0xE0 && i + 1 < title.size()) {
            c = char32_t(lead & 0x1F) << 6 | (title[i + 1] & 0x3F);
            i += 2;
        } else if (lead >= 0xE0 && lead < 0xF0 && i + 2 < title.size()) {
            c = char32_t(lead & 0x0F) << 12 | char32_t(title[i + 1] & 0x3F) << 6 |
                (title[i + 2] & 0x3F);
            i += 3;
        } else {
            c = kNotAlone;  // outside the basic plane: through the toolkit
        }
        const char32_t lowered = c == kNotAlone ? kNotAlone : table[c];
        if (lowered == kNotAlone) {
            out.resize(at);
            return false;
        }
        if (lowered < 0x80) {
            out.push_back(char(lowered));
        } else if (lowered < 0x800) {
            out.push_back(char(0xC0 | lowered >> 6));
            out.push_back(char(0x80 | (lowered & 0x3F)));
        } else {
            out.push_back(char(0xE0 | lowered >> 12));
            out.push_back(char(0x80 | (lowered >> 6 & 0x3F)));
            out.push_back(char(0x80 | (lowered & 0x3F)));
        }
    }
    return true;
}

}  // namespace

void append_lower_case(std::string& out, std::string_view title) {
    // The toolkit lowers a text code point by code point (sigma apart): most titles are lowered
    // so without leaving UTF-8, a table look-up each.
    if (append_lowered_alone(out, title)) return;
    const QByteArray lowered =
        lower_case(QString::fromUtf8(title.data(), qsizetype(title.size()))).toUtf8();
    out.append(lowered.constData(), std::size_t(lowered.size()));
}

}  // namespace tonnelix
