#include "library/song_presence.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMetaObject>
#include <QScrollBar>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "library/file_presence.h"
#include "library/song_library.h"
#include "library/title_list_model.h"
#include "store/library_store.h"
#include "ui/guard.h"

namespace tonnelix {

namespace {

// Past this many songs known, what is known is forgotten and the rows in view are asked again:
// scrolling through a million rows must not keep a million answers.
constexpr std::size_t kMostKnown = 50000;
// Answers are taken this long after the first of them is ready, so that a page of them is drawn
// once, not answer by answer; an answer held up by a hung disk holds none of the others.
constexpr int kGatherMs = 30;

}  // namespace

// The thread that reads the paths and asks the system, and what it shares with the event loop.
// It is never waited for: a look at a hung mount may keep it for good, so its owner leaves it
// behind, and it ends once that look returns.
struct SongPresence::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<std::string, std::uint64_t>> asked;  // titles, each with its round
    // The reader is used by this thread, made and closed by the event loop's, one at a time: it
    // is closed before the library is, so the library's log goes with it at the close.
    std::mutex reader_mutex;
    std::unique_ptr<PathReader> reader;
    std::vector<Answer> answers;
    bool answers_posted = false;
    bool stop = false;
    SongPresence* owner = nullptr;  // none once it has gone: nothing more is posted to it
    FileMissing missing;

    // Sets the reader to use from the next title on (none: no path is read).
    void use_reader(std::unique_ptr<PathReader> next) {
        std::unique_ptr<PathReader> old;
        std::lock_guard lock(reader_mutex);
        old = std::exchange(reader, std::move(next));
    }

    // The path stored for `title`, read now; none when there is none or it cannot be read.
    std::optional<std::string> path_of(const std::string& title) {
        std::lock_guard lock(reader_mutex);
        if (!reader) return std::nullopt;
        try {
            return reader->path_of(title);
        } catch (const std::exception&) {
            return std::nullopt;  // the file could not be read now: no answer, and no mark
        }
    }

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stop || !asked.empty(); });
            if (stop) break;
            auto [title, round] = std::move(asked.front());
            asked.pop_front();
            lock.unlock();
            std::optional<Answer> answer;
            if (std::optional<std::string> path = path_of(title)) {
                answer = Answer{QString::fromStdString(title), QString::fromStdString(*path),
                                missing(*path), round};
            }
            lock.lock();
            if (!answer) continue;
            answers.push_back(std::move(*answer));
            if (answers_posted || !owner) continue;
            answers_posted = true;
            SongPresence* to = owner;
            QMetaObject::invokeMethod(
                to, [to] { guarded("check_presence", [to] { to->answers_ready(); }); },
                Qt::QueuedConnection);
        }
    }
};

SongPresence::SongPresence(QAbstractItemView* view, TitleListModel& model, SongLibrary& songs,
                           LibraryStore& store, FileMissing missing)
    : QObject(view),
      view_(view),
      model_(model),
      store_(store),
      worker_(std::make_shared<Worker>()) {
    worker_->owner = this;
    worker_->missing = std::move(missing);
    std::thread([worker = worker_] { worker->run(); }).detach();

    take_.setSingleShot(true);
    connect(&take_, &QTimer::timeout, this, handler("check_presence", [this] { take_answers(); }));
    // One look per turn of the event loop, however many changes came in it.
    look_.setSingleShot(true);
    connect(&look_, &QTimer::timeout, this, handler("check_presence", [this] { look_at_view(); }));
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { look_soon(); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { look_soon(); });
    connect(&model_, &QAbstractItemModel::rowsInserted, this, [this] { look_soon(); });
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, [this] { look_soon(); });
    connect(&model_, &QAbstractItemModel::layoutChanged, this, [this] { look_soon(); });
    view_->viewport()->installEventFilter(this);  // its showing and resizing
    connect(&songs, &SongLibrary::files_changed, this, [this] { forget(); });
    model_.show_marks_of(this);
    look_soon();  // a view in sight already gets its marks too
}

SongPresence::~SongPresence() {
    worker_->use_reader(nullptr);
    {
        std::lock_guard lock(worker_->mutex);
        worker_->owner = nullptr;
        worker_->stop = true;
    }
    worker_->wake.notify_one();
}

std::optional<QString> SongPresence::missing_path(const QString& title) const {
    const auto known = known_.find(title);
    if (known == known_.end() || !known->second.missing) return std::nullopt;
    return known->second.path;
}

void SongPresence::check_again() {
    ++round_;
    look_soon();
}

void SongPresence::forget() {
    worker_->use_reader(nullptr);  // its file may be about to close, or have gone
    known_.clear();
    missing_ = 0;
    ++round_;
    reader_needed_ = true;
    redraw_marks();
    look_soon();
}

bool SongPresence::eventFilter(QObject*, QEvent* event) {
    // Only the viewport is watched. The view is never asked which widget that is: the viewport
    // still has events while the view is being destroyed, when it is no longer a view.
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize) look_soon();
    return false;
}

void SongPresence::answers_ready() {
    if (!take_.isActive()) take_.start(kGatherMs);
}

void SongPresence::look_soon() {
    if (!held_ && !look_.isActive()) look_.start(0);
}

void SongPresence::hold_looks() {
    held_ = true;
    look_.stop();
}

void SongPresence::release_looks() {
    held_ = false;
    look_soon();
}

void SongPresence::look_at_view() {
    if (!view_->isVisible() || model_.rowCount() == 0) return;
    if (reader_needed_) {
        if (!store_.is_open()) return;
        std::unique_ptr<PathReader> reader;
        try {
            reader = store_.path_reader();
        } catch (const std::exception&) {
            return;  // the library itself says what is wrong with it, when it is used
        }
        worker_->use_reader(std::move(reader));
        reader_needed_ = false;
    }
    if (known_.size() > kMostKnown) {
        known_.clear();
        missing_ = 0;
    }
    const std::optional<Near> near = rows_near_view();
    if (!near) return;
    const auto [first, top, page, last] = *near;
    std::deque<std::pair<std::string, std::uint64_t>> asked;
    // The rows in view first, then those a page away.
    auto ask = [&](int row) {
        const QString title = model_.title(row);
        const auto known = known_.find(title);
        if (known != known_.end() && known->second.round == round_) return;
        asked.emplace_back(title.toStdString(), round_);
    };
    for (int row = top; row <= std::min(last, top + page); ++row) ask(row);
    for (int row = top + page + 1; row <= last; ++row) ask(row);
    for (int row = first; row < top; ++row) ask(row);
    {
        std::lock_guard lock(worker_->mutex);
        worker_->asked = std::move(asked);  // what was asked for rows no longer near is dropped
    }
    worker_->wake.notify_one();
}

std::optional<int> SongPresence::top_row() const {
    // Read from the scroll bar, as the rows are all of one height: while a big list is laid out
    // batch by batch, the view cannot tell which row is at a point, and would be asked in vain.
    const int rows = model_.rowCount();
    if (rows == 0) return std::nullopt;
    int top = view_->verticalScrollBar()->value();
    if (view_->verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
        top /= std::max(1, view_->sizeHintForRow(0));
    }
    return std::clamp(top, 0, rows - 1);
}

std::optional<SongPresence::Near> SongPresence::rows_near_view() const {
    const std::optional<int> top = top_row();
    if (!top) return std::nullopt;
    const int height = std::max(1, view_->sizeHintForRow(*top));
    const int page = view_->viewport()->height() / height + 1;
    return Near{std::max(0, *top - page), *top, page,
                std::min(model_.rowCount() - 1, *top + 2 * page)};
}

void SongPresence::redraw_marks() {
    // The rows in sight drawn again, asking for their marks; a change of the model's data would
    // have the view lay every one of a million rows out again.
    view_->viewport()->update();
}

void SongPresence::take_answers() {
    std::vector<Answer> answers;
    {
        std::lock_guard lock(worker_->mutex);
        answers.swap(worker_->answers);
        worker_->answers_posted = false;
    }
    bool changed = false;
    for (Answer& answer : answers) {
        Known& now = known_.try_emplace(answer.title, Known{answer.path, false, 0}).first->second;
        if (answer.round < now.round) continue;  // a later answer came first
        if (now.missing != answer.missing) {
            changed = true;
            missing_ = answer.missing ? missing_ + 1 : missing_ - 1;
        }
        changed = changed || (answer.missing && now.path != answer.path);
        now = Known{std::move(answer.path), answer.missing, answer.round};
    }
    if (changed) redraw_marks();
    emit checked();
}

}  // namespace tonnelix
