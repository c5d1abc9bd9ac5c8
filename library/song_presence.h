#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "library/file_presence.h"
#include "store/library_store.h"

class QAbstractItemView;

namespace tonnelix {

class SongLibrary;
class TitleListModel;

// Which songs of the rows in view have lost their files. A thread of its own looks their paths up
// and asks the system whether anything is there, so the event loop never waits on a disk (a slow
// or hung mount only delays the marks), and a million songs cost nothing at start-up: only the
// rows in view, and a page either side, are ever checked, as they come into view.
class SongPresence final : public QObject {
    Q_OBJECT
  public:
    // Watches `view`, which shows `model`'s rows of `songs`, whose paths are read from `store`
    // and looked at with `missing`; shows its marks through the model. A child of the view.
    SongPresence(QAbstractItemView* view, TitleListModel& model, SongLibrary& songs,
                 LibraryStore& store, FileMissing missing = file_is_missing);
    ~SongPresence() override;

    // The path of the song's file when it was found missing at its last check; none otherwise.
    std::optional<QString> missing_path(const QString& title) const;
    // True while no song is known to have lost its file: there is nothing to mark.
    bool none_missing() const { return missing_ == 0; }

    // Checks the rows in view again (the window was activated: a disk plugged back in may have
    // brought files back); the marks shown stay until their new answers come.
    void check_again();
    // Looks at no row until release_looks, which looks at once: the first look opens a reader
    // of the library on the event loop. Start-up holds them until the window's first frame.
    void hold_looks();
    void release_looks();

  protected:
    // Looks at the view again when its rows come into sight or their number in sight changes.
    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    // Answers came for rows in view, and their marks are shown.
    void checked();

  private:
    struct Known {
        QString path;
        bool missing;
        std::uint64_t round;  // the round of checks that said it
    };
    struct Answer {
        QString title;
        QString path;
        bool missing;
        std::uint64_t round;
    };
    struct Worker;

    // Forgets what it knew: the songs' paths may have changed (found again, another file open).
    void forget();
    void look_soon();
    // The row at the top of the view: none when the list has no row.
    std::optional<int> top_row() const;
    // The rows in view, and a page either side: none when no row is in view.
    struct Near {
        int first;  // a page above the top
        int top;    // the row at the top of the view
        int page;   // rows a page holds
        int last;   // two pages below the top
    };
    std::optional<Near> rows_near_view() const;
    // Has the view draw the rows in sight, with their marks, again.
    void redraw_marks();
    // Asks the worker about the rows in view, and a page either side, not checked this round.
    void look_at_view();
    void answers_ready();
    void take_answers();

    QAbstractItemView* view_;
    TitleListModel& model_;
    LibraryStore& store_;
    QTimer look_;
    QTimer take_;
    std::uint64_t round_ = 1;
    std::unordered_map<QString, Known> known_;
    std::size_t missing_ = 0;    // of known_, those missing
    bool reader_needed_ = true;  // the worker reads the file open now only once handed a reader
    bool held_ = false;          // looks wait for release_looks
    std::shared_ptr<Worker> worker_;
};

}  // namespace tonnelix
