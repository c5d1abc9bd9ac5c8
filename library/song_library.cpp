#include "library/song_library.h"

#include <algorithm>

#include "library/titles.h"

namespace tonnelix {

void SongLibrary::sync() {
    // Checked every time: a commit by another connection must show at the next refill.
    if (store_.changed_elsewhere() || !loaded_) reload();
}

void SongLibrary::reload() {
    std::vector<std::string> rows = store_.all_titles();
    in_title_order_ = store_.titles_come_in_title_order();
    titles_.clear();
    lowered_.clear();
    titles_.reserve(rows.size());
    lowered_.reserve(rows.size());
    for (const std::string& row : rows) {
        titles_.push_back(QString::fromStdString(row));
        lowered_.push_back(lower_case(titles_.back()));
    }
    loaded_ = true;
}

const std::vector<QString>& SongLibrary::titles() {
    sync();
    return titles_;
}

std::vector<QString> SongLibrary::titles_matching(const QString& query) {
    sync();  // once per keystroke: the titles and their lower-cased forms agree
    const std::vector<int> rows = matching_rows(lowered_, query);
    std::vector<QString> shown;
    shown.reserve(rows.size());
    for (int row : rows) shown.push_back(titles_[std::size_t(row)]);
    return shown;
}

void SongLibrary::add_song(const QString& title, const QString& file_path) {
    sync();
    QByteArray utf8 = title.toUtf8();
    store_.add_song(utf8.toStdString(), file_path.toStdString());
    // Where the database will return the new row: in title order (byte-wise, as the engine
    // compares) when it reads through the title index, else last, as the newest rowid.
    auto at = titles_.end();
    if (in_title_order_) {
        at = std::lower_bound(titles_.begin(), titles_.end(), utf8,
                              [](const QString& a, const QByteArray& b) { return a.toUtf8() < b; });
    }
    auto offset = at - titles_.begin();
    titles_.insert(at, title);
    lowered_.insert(lowered_.begin() + offset, lower_case(title));
}

void SongLibrary::remove_song(const QString& title) {
    sync();
    store_.remove_song(title.toStdString());
    auto it = std::find(titles_.begin(), titles_.end(), title);
    if (it == titles_.end()) return;
    lowered_.erase(lowered_.begin() + (it - titles_.begin()));
    titles_.erase(it);
}

}  // namespace tonnelix
