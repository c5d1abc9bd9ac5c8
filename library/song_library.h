#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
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
//
// It says what happened as the toolkit's objects do, by its signals: whoever shows it connects
// to them. It is its store's observer: a failure of the store that ended a handler is told here.
class SongLibrary final : public QObject, private LibraryObserver {
    Q_OBJECT
  public:
    explicit SongLibrary(LibraryStore& store, QObject* parent = nullptr);
    ~SongLibrary() override;

    // Brings what it holds up to the file: starts reading it when nothing is held or another
    // program wrote to it, and places the songs added since the last call once no load runs.
    // While the store holds no file (its reopen failed), it holds no row.
    void refresh();
    // True while rows are still being read.
    bool loading() const { return loader_ != nullptr; }
    // Returns once every row is read and placed.
    void wait_until_loaded();
    // Keeps the rows the loading thread reads beyond the first ones off the event loop until
    // release_batches: nothing of theirs runs there meanwhile (the thread reads a few batches
    // ahead, then waits). Start-up holds them until the window's first frame is on the screen.
    void hold_batches();
    void release_batches();

    // The rows held now.
    std::size_t size() const { return arena_.size(); }
    // The title of `row`.
    QString title(std::size_t row) const;
    // Appends to `rows`, ascending, the rows held now among [from, size()) whose lower-cased
    // title contains the lower-cased form of `query`, the user's own text (refresh first for the
    // file's rows).
    void rows_matching(const QString& query, std::size_t from, std::vector<std::uint32_t>& rows);

    // Drops what it holds: the next use reads the titles again, from the file open now.
    void forget();

    // Adds and commits a song; throws UniqueViolation when the title exists, changing nothing.
    void add_song(const QString& title, const QString& file_path);
    // Adds and commits the (title, path) pairs in one change, each title at most once; gives,
    // pair by pair, whether it was added (false: the title was in the library, or earlier in
    // `songs`).
    std::vector<bool> add_songs_if_new(const std::vector<std::pair<QString, QString>>& songs);
    // Adds and commits, in one change, a playlist named `name` (or "name (2)", "name (3)"… when
    // the name is taken) holding each song of `songs` (UTF-8 titles, paths as the system's
    // text): the library's song of that title, or the row added as a new song; a failure leaves
    // no playlist and no new song.
    AddedPlaylist add_playlist_with_songs(const QString& name, const std::vector<SongRow>& songs);
    // Adds and commits the (title, path) pairs in one change, each title at most once; a title in
    // the library whose stored file is missing takes the new path instead, keeping its id (found
    // again). Gives, pair by pair, what became of it.
    std::vector<SongFate> add_songs(const std::vector<std::pair<QString, QString>>& songs);
    // Commits, when the library's song with this title has lost its file, the new path for it,
    // keeping its id; false when it has none, or its own file is still in place.
    bool find_again(const QString& title, const QString& file_path);
    // Removes and commits the song with this title; false, with the titles read again from the
    // file, when there was none (another program removed it, say).
    bool remove_song(const QString& title);

  signals:
    // The rows changed under whoever shows them, on the event loop: from row `from` on they are
    // new (the rows before it are as they were), or from 0 any row may have changed, as when a
    // read starts again or songs added during one are put in their places.
    void rows_changed(std::size_t from);
    // The library could not be read or written, as `access` says; `what` is the reason.
    void failed(const QString& what, LibraryAccess access);
    // The file the library had open has gone from its path.
    void file_moved();
    // The songs' files may have changed under the rows (songs found again, the rows forgotten):
    // what was known of them is stale.
    void files_changed();

  private:
    void library_failed(std::string_view what, LibraryAccess access) noexcept override;
    void library_file_moved() noexcept override;
    void notice_other_writers();
    void start_load();
    // Appends the batches the loading thread has ready: all of them with `wait` (until the load
    // ends), else for one slice of the event loop's time.
    void drain_loaded_batches(bool wait);
    // Ends the load, whose last rows start at `from`, and tells the list what changed.
    void end_load(std::size_t from);
    void append(const TitleBatch& batch);
    void merge_pending();
    void say_unreadable(std::size_t unreadable);
    // Called on the loading thread: has the event loop drain what is ready, once.
    void schedule_drain();

    LibraryStore& store_;
    TitleArena arena_;
    bool loaded_ = false;
    bool in_title_order_ = false;
    std::size_t unreadable_said_ = 0;  // the titles passed over at the last read, as last said
    std::unique_ptr<TitleLoader> loader_;
    std::vector<std::string> pending_;  // committed by us, not yet placed in the arena
    std::vector<std::string> removed_while_loading_;  // committed by us, maybe not read yet
    std::atomic<bool> drain_scheduled_{false};
    std::mutex hold_mutex_;     // the two below, which the loading thread reads too
    bool held_ = false;         // batches wait for release_batches
    bool drain_held_ = false;   // a drain was asked for while they waited
};

}  // namespace tonnelix
