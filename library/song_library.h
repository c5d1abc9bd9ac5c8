#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "store/library_store.h"

namespace tonnelix {

// The library's titles, held in memory in the database's order so that a refill or a keystroke
// never re-reads 100,000 rows. Our own writes go through here and update it at once; a commit by
// any other connection is noticed (PRAGMA data_version) and the titles are read again, so the list
// built from it is never stale.
class SongLibrary {
  public:
    explicit SongLibrary(LibraryStore& store) : store_(store) {}

    // Every title, in the order the database returns them.
    const std::vector<QString>& titles();
    // The titles whose lower-cased form contains the lower-cased form of `query`, the user's own
    // text, in order.
    std::vector<QString> titles_matching(const QString& query);
    // Makes the lower-cased forms the filter needs now, so that the first keystroke costs what
    // every other does; start-up calls it once its first frame is up.
    void prepare_search();

    // Drops what it holds: the next use reads the titles again, from the file open now.
    void forget();

    // Counts the changes made to the titles (read after `titles()`): whoever shows them can tell
    // whether what it shows is current.
    std::uint64_t revision() const { return revision_; }
    // The rows of `titles()`, ascending, that the last change added, when that change came right
    // after `revision` and only added rows; null otherwise.
    const std::vector<std::size_t>* rows_added_after(std::uint64_t revision) const;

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
    void sync();
    void reload();
    void merge_pending();

    LibraryStore& store_;
    bool loaded_ = false;
    std::size_t unreadable_said_ = 0;  // the titles passed over at the last read, as last said
    bool in_title_order_ = false;
    std::vector<QString> titles_;
    // The lower-cased forms, row for row, once made (only a search needs them).
    std::vector<QString> lowered_;
    bool lowered_ready_ = false;
    std::vector<QString> pending_;  // committed by us, not yet placed in titles_
    std::uint64_t revision_ = 0;
    // Where the last merge placed its rows, and the revision it started from while it is the last
    // change (every other change clears it).
    std::vector<std::size_t> added_rows_;
    std::optional<std::uint64_t> added_after_;
};

}  // namespace tonnelix
