#include "library/titles.h"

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
