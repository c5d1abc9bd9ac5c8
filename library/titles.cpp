#include "library/titles.h"

#include <algorithm>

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

void append_lower_case(std::string& out, std::string_view title) {
    const bool ascii = std::all_of(title.begin(), title.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        const QByteArray lowered =
            lower_case(QString::fromUtf8(title.data(), qsizetype(title.size()))).toUtf8();
        out.append(lowered.constData(), std::size_t(lowered.size()));
        return;
    }
    // Full Unicode lower-casing maps ASCII to ASCII, letter by letter, with no context.
    const std::size_t at = out.size();
    out.append(title);
    for (std::size_t i = at; i < out.size(); ++i) {
        if (out[i] >= 'A' && out[i] <= 'Z') out[i] = char(out[i] - 'A' + 'a');
    }
}

std::vector<int> matching_rows(const std::vector<QString>& lowered_titles, const QString& query) {
    std::vector<int> rows;
    const int count = static_cast<int>(lowered_titles.size());
    if (query.isEmpty()) {
        rows.resize(lowered_titles.size());
        for (int i = 0; i < count; ++i) rows[static_cast<std::size_t>(i)] = i;
        return rows;
    }
    for (int i = 0; i < count; ++i) {
        if (lowered_titles[static_cast<std::size_t>(i)].contains(query)) rows.push_back(i);
    }
    return rows;
}

}  // namespace tonnelix
