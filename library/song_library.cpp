#include "library/song_library.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <algorithm>
#include <numeric>

#include "library/file_presence.h"
#include "library/title_loader.h"
#include "library/titles.h"
#include "ui/diagnostics.h"
#include "ui/guard.h"

namespace tonnelix {

namespace {

// Read before the first frame: a screenful and many pages more, in a few milliseconds however
// large the library is.
constexpr std::size_t kFirstRows = 4096;
// The event loop copies loaded rows in for at most this long at a time.
constexpr qint64 kSliceMs = 8;

// A lone half of a surrogate pair has no UTF-8 form: such a query is matched unit by unit.
bool has_lone_surrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            return true;
        }
    }
    return false;
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

}  // namespace

SongLibrary::SongLibrary(LibraryStore& store, QObject* parent) : QObject(parent), store_(store) {
    store_.set_observer(this);
}

SongLibrary::~SongLibrary() {
    loader_.reset();  // before this object, which its calls are queued to
    store_.set_observer(nullptr);
}

void SongLibrary::library_failed(std::string_view what, LibraryAccess access) noexcept {
    emit failed(QString::fromUtf8(what.data(), qsizetype(what.size())), access);
}

void SongLibrary::library_file_moved() noexcept {
    emit file_moved();
}

void SongLibrary::forget() {
    loader_.reset();
    arena_.clear();
    loaded_ = false;
    pending_.clear();
    removed_while_loading_.clear();
    emit files_changed();
}

void SongLibrary::notice_other_writers() {
    // Checked every time: a commit by another connection must show at the next refill. During a
    // load it is checked once the load ends, against the moment the load began.
    if (loader_) return;
    if (!loaded_ || store_.take_foreign_commits()) start_load();
}

void SongLibrary::refresh() {
    if (!store_.is_open()) {
        forget();  // the rows of a file that could not be opened again are no one's
        return;
    }
    notice_other_writers();
    if (!loader_) merge_pending();
}

void SongLibrary::start_load() {
    forget();
    store_.take_foreign_commits();  // what others commit from now on is looked at when it ends
    in_title_order_ = store_.titles_come_in_title_order();
    std::unique_ptr<TitleReader> reader = store_.title_reader();
    TitleBatch first;
    const bool more =
        reader->read(kFirstRows, [&first](std::string_view title) { first.add(title); });
    arena_.append(first);
    loaded_ = true;
    if (!more) {
        say_unreadable(reader->passed_over());
        return;
    }
    loader_ = std::make_unique<TitleLoader>(std::move(reader), [this] { schedule_drain(); });
}

void SongLibrary::say_unreadable(std::size_t unreadable) {
    if (unreadable == unreadable_said_) return;  // said once, not at every read
    unreadable_said_ = unreadable;
    if (unreadable > 0) {
        write_diagnostic("Titres illisibles ignorés (ni texte ni UTF-8) : ",
                         std::to_string(unreadable));
    }
}

void SongLibrary::hold_batches() {
    std::lock_guard lock(hold_mutex_);
    held_ = true;
}

void SongLibrary::release_batches() {
    bool wanted = false;
    {
        std::lock_guard lock(hold_mutex_);
        held_ = false;
        wanted = std::exchange(drain_held_, false);
    }
    if (wanted) schedule_drain();
}

void SongLibrary::schedule_drain() {
    {
        std::lock_guard lock(hold_mutex_);
        if (held_) {
            drain_held_ = true;
            return;
        }
    }
    // One queued call at a time is enough: it takes all there is.
    if (drain_scheduled_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            guarded("load_library", [this] {
                drain_scheduled_ = false;
                drain_loaded_batches(false);
            });
        },
        Qt::QueuedConnection);
}

void SongLibrary::append(const TitleBatch& batch) {
    if (removed_while_loading_.empty()) {
        arena_.append(batch);
        return;
    }
    TitleBatch kept;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const std::string title = batch.title(i);
        auto gone = std::find(removed_while_loading_.begin(), removed_while_loading_.end(), title);
        if (gone != removed_while_loading_.end()) {
            removed_while_loading_.erase(gone);
            continue;
        }
        kept.add(title, batch.lowered(i));
    }
    arena_.append(kept);
}

void SongLibrary::drain_loaded_batches(bool wait) {
    if (!loader_) return;
    const std::size_t from = arena_.size();
    QElapsedTimer slice;
    slice.start();
    bool sliced = false;
    while (std::unique_ptr<TitleBatch> batch = loader_->next(wait)) {
        append(*batch);
        loader_->recycle(std::move(batch));
        if (!wait && slice.elapsed() >= kSliceMs) {
            sliced = true;
            break;
        }
    }
    if (!loader_->ended()) {
        if (arena_.size() > from) emit rows_changed(from);
        // The rest in the next turn of the loop when the slice ran out with batches left; else
        // the loading thread schedules the next drain once it has a batch ready, and the loop
        // sleeps until then.
        if (sliced) schedule_drain();
        return;
    }
    end_load(from);
}

void SongLibrary::end_load(std::size_t from) {
    const std::optional<std::string> failure = loader_->failure();
    const std::size_t unreadable = loader_->passed_over();
    loader_.reset();
    removed_while_loading_.clear();
    if (failure) {
        loaded_ = false;  // read again at the next refresh
        emit rows_changed(0);
        DatabaseError error(*failure);
        error.observer = this;
        throw error;
    }
    say_unreadable(unreadable);
    // Another program's commit during the load may be in the rows read or not: read again.
    if (store_.take_foreign_commits()) {
        start_load();
        emit rows_changed(0);
        return;
    }
    if (!pending_.empty()) {
        merge_pending();  // rows among those shown: the list is made again
        emit rows_changed(0);
        return;
    }
    // Only rows after those shown: the list keeps its current row, selection and scroll.
    emit rows_changed(from);
}

void SongLibrary::wait_until_loaded() {
    refresh();
    while (loader_) drain_loaded_batches(true);
    merge_pending();
}

QString SongLibrary::title(std::size_t row) const {
    if (row >= arena_.size()) return {};
    const std::string text = arena_.title(row);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void SongLibrary::rows_matching(const QString& query, std::size_t from,
                                std::vector<std::uint32_t>& rows) {
    if (has_lone_surrogate(query)) {
        const QString lowered = lower_case(query);
        for (std::size_t row = from; row < arena_.size(); ++row) {
            if (lower_case(title(row)).contains(lowered)) rows.push_back(std::uint32_t(row));
        }
        return;
    }
    arena_.rows_containing(utf8(lower_case(query)), from, rows);
}

void SongLibrary::add_song(const QString& title, const QString& file_path) {
    // Whether another program wrote meanwhile is asked at the next refresh, not here: asking the
    // engine starts a read that costs it more than the insert itself in a large library, and a
    // read of the file then finds this song in it anyway.
    std::string text = utf8(title);
    store_.add_song(text, utf8(file_path));
    // Placed at the next refresh, so an import of many files moves the rows once per refill, not
    // once per file.
    pending_.push_back(std::move(text));
}

std::vector<bool> SongLibrary::add_songs_if_new(
    const std::vector<std::pair<QString, QString>>& songs) {
    std::vector<SongRow> rows;
    rows.reserve(songs.size());
    for (const auto& [title, path] : songs) rows.push_back({utf8(title), utf8(path)});
    const std::vector<bool> added = store_.add_songs_if_new(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (added[i]) pending_.push_back(std::move(rows[i].title));
    }
    return added;
}

AddedPlaylist SongLibrary::add_playlist_with_songs(const QString& name,
                                                   const std::vector<SongRow>& songs) {
    AddedPlaylist made = store_.add_playlist_with_songs(utf8(name), songs);
    // Placed at the next refresh, as after any import.
    for (std::size_t i = 0; i < songs.size(); ++i) {
        if (made.added[i]) pending_.push_back(songs[i].title);
    }
    return made;
}

std::vector<SongFate> SongLibrary::add_songs(
    const std::vector<std::pair<QString, QString>>& songs) {
    std::vector<SongRow> rows;
    rows.reserve(songs.size());
    for (const auto& [title, path] : songs) rows.push_back({utf8(title), utf8(path)});
    const std::vector<SongFate> fates = store_.add_songs(rows, file_is_missing);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (fates[i] == SongFate::added) pending_.push_back(std::move(rows[i].title));
    }
    if (std::find(fates.begin(), fates.end(), SongFate::found_again) != fates.end()) {
        emit files_changed();
    }
    return fates;
}

bool SongLibrary::find_again(const QString& title, const QString& file_path) {
    const bool found = store_.find_again({utf8(title), utf8(file_path)}, file_is_missing);
    if (found) emit files_changed();
    return found;
}

void SongLibrary::merge_pending() {
    if (pending_.empty()) return;
    std::vector<std::string> fresh = std::move(pending_);
    pending_.clear();
    std::vector<std::size_t> at;
    at.reserve(fresh.size());
    if (!in_title_order_) {
        // Newest rowids come last, in the order they were inserted.
        for (std::size_t i = 0; i < fresh.size(); ++i) at.push_back(arena_.size() + i);
    } else {
        // Where the database will return the new rows: in title order, byte-wise as the engine
        // compares, since it reads through the title index.
        std::sort(fresh.begin(), fresh.end());
        for (std::size_t i = 0; i < fresh.size(); ++i)
            at.push_back(arena_.lower_bound(fresh[i]) + i);
    }
    TitleBatch batch;
    for (const std::string& title : fresh) batch.add(title);
    arena_.insert(at, batch);
}

bool SongLibrary::remove_song(const QString& title) {
    refresh();
    const std::string text = utf8(title);
    if (!store_.remove_song(text)) {
        if (!loader_) start_load();  // the titles shown were not the file's: they are now
        return false;
    }
    if (const std::optional<std::size_t> row = arena_.find(text, in_title_order_)) {
        arena_.erase(*row);
    } else if (auto waiting = std::find(pending_.begin(), pending_.end(), text);
               waiting != pending_.end()) {
        pending_.erase(waiting);
    } else if (loader_) {
        removed_while_loading_.push_back(text);  // it may still come
    }
    return true;
}

}  // namespace tonnelix
