#include "library/song_library.h"

#include <algorithm>

#include "library/insert_rows.h"
#include "library/titles.h"
#include "ui/diagnostics.h"

namespace tonnelix {

namespace {

// Byte-wise UTF-8 order, as the engine compares titles, without converting: UTF-8 bytes sort as
// code points do, and UTF-16 sorts as code points once surrogates are moved above U+FFFF.
bool utf8_less(const QString& a, const QString& b) {
    auto rank = [](char16_t unit) -> char32_t {
        if (unit >= 0xE000) return char32_t(unit) - 0x800;
        if (unit >= 0xD800) return char32_t(unit) + 0x2000;
        return char32_t(unit);
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] != b[i]) return rank(a[i].unicode()) < rank(b[i].unicode());
    }
    return a.size() < b.size();
}

}  // namespace

void SongLibrary::forget() {
    loaded_ = false;
    pending_.clear();
    ++revision_;
}

void SongLibrary::notice_other_writers() {
    // Checked every time: a commit by another connection must show at the next refill.
    if (store_.changed_elsewhere() || !loaded_) reload();
}

void SongLibrary::sync() {
    notice_other_writers();
    merge_pending();
}

void SongLibrary::reload() {
    // Read whole before anything is replaced: a failed read leaves the titles as they were.
    std::vector<QString> titles;
    // Room for every row at once: growing by doubling would move 100,000 titles again and again
    // into fresh pages. Bounded, as the largest id is whatever the file says.
    constexpr std::int64_t kMostReserved = 1 << 20;
    reserve_with_room(
        titles, std::size_t(std::clamp<std::int64_t>(store_.song_count_bound(), 0, kMostReserved)));
    const std::size_t unreadable = store_.all_titles([&titles](std::string_view row) {
        titles.push_back(QString::fromUtf8(row.data(), qsizetype(row.size())));
    });
    if (unreadable != unreadable_said_) {
        unreadable_said_ = unreadable;
        if (unreadable > 0) {
            write_diagnostic("Titres illisibles ignorés (ni texte ni UTF-8) : ",
                             std::to_string(unreadable));
        }
    }
    in_title_order_ = store_.titles_come_in_title_order();
    titles_ = std::move(titles);
    lowered_.clear();
    lowered_ready_ = false;
    pending_.clear();  // already in what was read
    loaded_ = true;
    added_after_.reset();
    ++revision_;
}

void SongLibrary::prepare_search() {
    sync();
    if (lowered_ready_) return;
    reserve_with_room(lowered_, titles_.size());
    for (const QString& title : titles_) lowered_.push_back(lower_case(title));
    lowered_ready_ = true;
}

const std::vector<QString>& SongLibrary::titles() {
    sync();
    return titles_;
}

std::vector<QString> SongLibrary::titles_matching(const QString& query) {
    prepare_search();  // once per keystroke: the titles and their lower-cased forms agree
    const std::vector<int> rows = matching_rows(lowered_, lower_case(query));
    std::vector<QString> shown;
    shown.reserve(rows.size());
    for (int row : rows) shown.push_back(titles_[std::size_t(row)]);
    return shown;
}

void SongLibrary::add_song(const QString& title, const QString& file_path) {
    notice_other_writers();
    store_.add_song(title.toStdString(), file_path.toStdString());
    // Placed at the next read, so an import of many files moves the whole list once per refill,
    // not once per file.
    pending_.push_back(title);
}

std::vector<bool> SongLibrary::add_songs_if_new(
    const std::vector<std::pair<QString, QString>>& songs) {
    notice_other_writers();
    std::vector<SongRow> rows;
    rows.reserve(songs.size());
    for (const auto& [title, path] : songs)
        rows.push_back({title.toStdString(), path.toStdString()});
    const std::vector<bool> added = store_.add_songs_if_new(rows);
    for (std::size_t i = 0; i < songs.size(); ++i) {
        if (added[i]) pending_.push_back(songs[i].first);
    }
    return added;
}

void SongLibrary::merge_pending() {
    if (pending_.empty()) return;
    std::vector<QString> fresh = std::move(pending_);
    pending_.clear();
    std::vector<std::size_t>& at = added_rows_;
    at.clear();
    at.reserve(fresh.size());
    if (!in_title_order_) {
        // Newest rowids come last, in the order they were inserted.
        for (std::size_t i = 0; i < fresh.size(); ++i) at.push_back(titles_.size() + i);
    } else {
        // Where the database will return the new rows: in title order, byte-wise as the engine
        // compares, since it reads through the title index.
        std::sort(fresh.begin(), fresh.end(), utf8_less);
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            const auto below =
                std::lower_bound(titles_.begin(), titles_.end(), fresh[i], utf8_less);
            at.push_back(std::size_t(below - titles_.begin()) + i);
        }
    }
    if (lowered_ready_)
        insert_rows(lowered_, at, [&](std::size_t j) { return lower_case(fresh[j]); });
    insert_rows(titles_, at, [&](std::size_t j) { return std::move(fresh[j]); });
    added_after_ = revision_++;
}

const std::vector<std::size_t>* SongLibrary::rows_added_after(std::uint64_t revision) const {
    return added_after_ == revision ? &added_rows_ : nullptr;
}

bool SongLibrary::remove_song(const QString& title) {
    sync();
    if (!store_.remove_song(title.toStdString())) {
        reload();  // the titles shown were not the file's: they are now
        return false;
    }
    auto it = std::find(titles_.begin(), titles_.end(), title);
    if (it == titles_.end()) return true;
    if (lowered_ready_) lowered_.erase(lowered_.begin() + (it - titles_.begin()));
    titles_.erase(it);
    added_after_.reset();
    ++revision_;
    return true;
}

}  // namespace tonnelix
