#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "library/title_arena.h"
#include "store/library_store.h"

namespace tonnelix {

class TitleLoader;

// The library's titles, held in memory in the database's order so that a refill or a keystroke
// never re-reads a million rows. The first rows are read at once and the rest on a thread of its
// own, while the event loop runs. Our own writes go through here and update it; a commit by any
// other connection is noticed (PRAGMA data_version) and the titles are read again, so the list
// built from it is never stale.
//
// What it holds, after every change (see TitleArena for how the rows are kept):
// - once loaded, the rows are the file's, in the order a fresh read gives them, plus nothing;
// - while loading, a prefix of that order, less what was removed meanwhile; what was added
//   meanwhile waits, and is placed when the load ends.
class SongLibrary {
  public:
    explicit SongLibrary(LibraryStore& store);
    ~SongLibrary();

    // Brings what it holds up to the file: starts reading it when nothing is held or another
    // program wrote to it, and places the songs added since the last call once no load runs.
    void refresh();
    // True while rows are still being read.
    bool loading() const { return loader_ != nullptr; }
    // Returns once every row is read and placed.
    void wait_until_loaded();
    // `listener` is told on the event loop whenever the rows changed under whoever shows them:
    // with the first row that is new (the rows before it are as they were), or 0 when any row
    // may have changed, as when a load ends.
    void set_listener(std::function<void(std::size_t from)> listener);

    // The rows held now.
    std::size_t size() const { return arena_.size(); }
    // The title of `row`.
    QString title(std::size_t row) const;
    // Appends to `rows`, ascending, the rows held now among [from, size()) whose lower-cased
    // title contains the lower-cased form of `query`, the user's own text (refresh first for the
    // file's rows).
    void rows_matching(const QString& query, std::size_t from, std::vector<std::uint32_t>& rows);

    // Every title, once loaded: a copy, for checks.
    std::vector<QString> titles();
    // The titles that `rows_matching` finds, once loaded: a copy, for checks.
    std::vector<QString> titles_matching(const QString& query);

    // Drops what it holds: the next use reads the titles again, from the file open now.
    void forget();

    // Adds and commits a song; throws UniqueViolation when the title exists, changing nothing.
    void add_song(const QString& title, const QString& file_path);
    // Adds and commits the (title, path) pairs in one change, each title at most once; gives,
    // pair by pair, whether it was added (false: the title was in the library, or earlier in
    // `songs`).
    std::vector<bool> add_songs_if_new(const std::vector<std::pair<QString, QString>>& songs);
    // Removes and commits the song with this title; false, with the titles read again from the
    // file, when there was none (another program removed it, say).
    bool remove_song(const QString& title);

  private:
    void notice_other_writers();
    void start_load();
    void take_loaded(bool wait);
    void end_load();
    void append(const TitleBatch& batch);
    void merge_pending();
    void tell(std::size_t from);
    void say_unreadable(std::size_t unreadable);
    void post_take();

    LibraryStore& store_;
    TitleArena arena_;
    bool loaded_ = false;
    bool in_title_order_ = false;
    std::size_t unreadable_said_ = 0;  // the titles passed over at the last read, as last said
    std::unique_ptr<TitleLoader> loader_;
    std::vector<std::string> pending_;  // committed by us, not yet placed in the arena
    std::vector<std::string> removed_while_loading_;  // committed by us, maybe not read yet
    std::function<void(std::size_t)> listener_;
    // Lives on the event loop's thread: the loading thread's calls are queued to it.
    QObject receiver_;
    std::atomic<bool> take_posted_{false};
};

}  // namespace tonnelix
