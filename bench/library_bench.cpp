// Keystroke, load, scroll, removal, import, drop and missing-song mark costs of the real library
// screen, offscreen, at library sizes that users with big collections have, up to a million songs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>

#include "app/tonnelix_app.h"
#include "fixture_library.h"
#include "library/song_presence.h"
#include "library/title_list_model.h"
#include "playback/audio_output.h"
#include "session.h"
#include "store/library_store.h"

namespace tonnelix {
namespace {

// A library of `songs` songs as a file: made once per size and kept in the temporary folder, as a
// million rows take a while to write.
std::string library_file(int songs) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("tonnelix-bench-library-v3-" + std::to_string(songs) + ".db");
    if (!std::filesystem::exists(file)) {
        const std::string making = file.string() + ".making";
        std::filesystem::remove(making);
        bench::fill_library(making, songs);
        std::filesystem::rename(making, file);
    }
    return file.string();
}

// Prepares a library of `songs` titles in the session's working directory, on the disk already: a
// copy of 200 MB still being written back would slow every commit the benchmark times.
Session::Prepare library_of(int songs) {
    return [file = library_file(songs)] {
        std::filesystem::copy_file(file, "tonnelix.db");
        const int copy = ::open("tonnelix.db", O_RDONLY);
        ::fsync(copy);
        ::close(copy);
    };
}

// Runs the event loop until the library is read whole and the list has laid out every row, as it
// has a moment after start-up.
void wait_until_loaded(Session& session) {
    while (session.app->songs.loading()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    Session::settle();
    session.app->library_listbox->lay_out_all();
    Session::settle();
}

// What a user types, one query a benchmark: a common letter, two letters, a word, a query that
// matches nothing, one with accents and one with a capital.
const char* const kQueries[] = {"e", "ou", "morceau", "xqzw", "été", "Love"};

// The last key of a query, typed with the rest of it already in the field: from the key to the
// changed list painted.
void BM_SearchKeystroke(benchmark::State& state) {
    Session session(library_of(static_cast<int>(state.range(0))));
    wait_until_loaded(session);
    const QString query = QString::fromUtf8(kQueries[state.range(1)]);
    QLineEdit* field = session.app->search_entry;
    field->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        field->setText(query.chopped(1));
        session.app->search_songs();
        Session::settle();
        // As after a pause between two keys: the list has laid every row of the answer out.
        session.app->library_listbox->lay_out_all();
        Session::settle();
        state.ResumeTiming();
        // Its text as a keyboard gives it (the test library knows no key for "é").
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, query.right(1), Qt::NoModifier);
        Session::settle();
    }
    state.SetLabel(query.toStdString());
    state.counters["rows"] = session.app->library_listbox->model()->rowCount();
}
BENCHMARK(BM_SearchKeystroke)
    ->ArgsProduct({{1000, 100000, 1000000}, {0, 1, 2, 3, 4, 5}})
    ->ArgNames({"library", "query"})
    ->Unit(benchmark::kMillisecond);

// The start of the list: from asking for the library to the first rows shown, then to every row
// read, the event loop turning all along; `longest_turn_ms` is the longest the loop was held.
void BM_LoadLibrary(benchmark::State& state) {
    Session session(library_of(static_cast<int>(state.range(0))));
    wait_until_loaded(session);
    double first_ms = 0, longest_ms = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        session.app->songs.forget();
        session.app->load_library();
        Session::settle();
        first_ms += double(clock.nsecsElapsed()) / 1e6;
        QElapsedTimer turn;
        turn.start();
        while (session.app->songs.loading()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longest_ms = std::max(longest_ms, double(turn.nsecsElapsed()) / 1e6);
            turn.restart();
        }
        Session::settle();
    }
    state.counters["first_rows_ms"] = first_ms / double(state.iterations());
    state.counters["longest_turn_ms"] = longest_ms;
    state.counters["rows"] = session.app->library_listbox->model()->rowCount();
}
BENCHMARK(BM_LoadLibrary)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Counts the queued calls an object is woken by: each is one turn of the event loop given to it.
class WakeCounter final : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MetaCall) ++wakeups;
        return false;
    }
    long wakeups = 0;
};

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The read of the whole library behind the first rows, with the event loop sleeping whenever it
// has nothing to do, as the program's does: how often the library woke the loop, the main
// thread's CPU while the rest was read, and the time until the last row was in.
void BM_LibraryReadWhole(benchmark::State& state) {
    Session session(library_of(static_cast<int>(state.range(0))));
    wait_until_loaded(session);
    SongLibrary& songs = session.app->songs;
    WakeCounter counter;
    songs.installEventFilter(&counter);
    double cpu_ms = 0, whole_ms = 0;
    for (auto _ : state) {
        QEventLoop loop;
        const auto connection = QObject::connect(&songs, &SongLibrary::rows_changed, &loop, [&] {
            if (!songs.loading()) loop.quit();
        });
        QElapsedTimer clock;
        clock.start();
        const double cpu_before = thread_cpu_ms();
        songs.forget();
        session.app->load_library();
        if (songs.loading()) loop.exec();
        cpu_ms += thread_cpu_ms() - cpu_before;
        whole_ms += double(clock.nsecsElapsed()) / 1e6;
        QObject::disconnect(connection);
    }
    songs.removeEventFilter(&counter);
    const double runs = double(state.iterations());
    state.counters["wakeups"] = double(counter.wakeups) / runs;
    state.counters["main_cpu_ms"] = cpu_ms / runs;
    state.counters["read_whole_ms"] = whole_ms / runs;
}
BENCHMARK(BM_LibraryReadWhole)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// PageDown, End and Home in the library list: from the key to the list painted again.
void BM_ScrollKey(benchmark::State& state) {
    Session session(library_of(static_cast<int>(state.range(0))));
    wait_until_loaded(session);
    QListView* list = session.app->library_listbox;
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    Session::settle();
    const Qt::Key keys[] = {Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home};
    const Qt::Key key = keys[state.range(1)];
    for (auto _ : state) {
        if (key != Qt::Key_PageDown) {  // from the other end
            state.PauseTiming();
            QTest::keyClick(list, key == Qt::Key_End ? Qt::Key_Home : Qt::Key_End);
            Session::settle();
            state.ResumeTiming();
        }
        QTest::keyClick(list, key);
        Session::settle();
    }
    state.SetLabel(key == Qt::Key_PageDown ? "PageDown" : key == Qt::Key_End ? "End" : "Home");
}
BENCHMARK(BM_ScrollKey)
    ->ArgsProduct({{100000, 1000000}, {0, 1, 2}})
    ->ArgNames({"library", "key"})
    ->Unit(benchmark::kMillisecond);

// Removing the first song (the most rows to move) as the row menu does: the commit, then the
// list refilled and painted.
void BM_RemoveSong(benchmark::State& state) {
    Session session(library_of(static_cast<int>(state.range(0))));
    wait_until_loaded(session);
    for (auto _ : state) {
        const QString title = session.app->library_model->title(0);
        session.app->songs.remove_song(title);
        session.app->load_library();
        Session::settle();
    }
}
BENCHMARK(BM_RemoveSong)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dialog import of <files> new files into a library of <library size> songs: each file is
// committed before the next, and the list refilled at most once per frame.
void BM_Import(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    QStringList paths;
    std::mt19937 rng(7);
    for (int i = 0; i < files; ++i)
        paths << "/musique/import/" + bench::fixture_title(rng) + " " + QString::number(i) + ".mp3";
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<Session>(library_of(static_cast<int>(state.range(1))));
        wait_until_loaded(*session);
        session->dialogs.file_answers.push_back(paths);
        state.ResumeTiming();
        session->app->import_button->click();
        Session::settle();
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    // Wall-clock seconds per file: each file's commit waits for the disk.
    state.counters["s_per_file"] = benchmark::Counter(
        files, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Import)
    ->Args({1, 0})
    ->Args({1, 1000000})
    ->Args({1000, 0})
    ->Args({1000, 100000})
    ->Args({1000, 1000000})
    ->ArgNames({"files", "library"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// A collection on disk: artist and album folders of ten tracks each, `files` in all.
struct Collection {
    explicit Collection(int files) {
        for (int i = 0; i < files; ++i) {
            const std::string folder = dir.path().toStdString() + "/Artiste " +
                                       std::to_string(i / 100) + "/Album " +
                                       std::to_string(i / 10 % 10);
            if (i % 10 == 0) std::filesystem::create_directories(folder);
            std::ofstream(folder + "/Piste " + std::to_string(i) + ".mp3") << "x";
        }
    }
    QTemporaryDir dir;
};

// <files> files in nested folders dropped onto a library of <library size> songs: from the drop
// to everything committed and listed.
void BM_DropFolder(benchmark::State& state) {
    static Collection collection(static_cast<int>(state.range(0)));
    const QUrl url = QUrl::fromLocalFile(collection.dir.path());
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<Session>(library_of(static_cast<int>(state.range(1))));
        wait_until_loaded(*session);
        state.ResumeTiming();
        session->app->drop_files({url});
        Session::settle();
        state.PauseTiming();
        if (session->app->library_listbox->model()->rowCount() < state.range(0)) {
            state.SkipWithError("not every file was listed");
        }
        session.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DropFolder)
    ->Args({20000, 0})
    ->Args({20000, 100000})
    ->Args({20000, 1000000})
    ->ArgNames({"files", "library"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// ---- the marks of missing songs: every fixture song's file is missing, so every row checked is
// marked. Each action is timed with the marks (the program as it is) and without them (no one
// checks the files), at a million songs: the wall time to the list painted, the event loop's
// longest turn, the main thread's CPU, and, with marks, the time until the rows in view are
// marked (the thread's answers shown).

SongPresence* presence_of(Session& session) {
    return session.app->library_listbox->findChild<SongPresence*>();
}

// Turns the event loop until the library is read and, when `presence` marks rows, until its
// marks are shown, as the program's loop sleeps meanwhile, and for 40 ms at least. With
// `longest_ms`, a timer asks for a turn every millisecond and the longest wait for one is kept
// there: that timer wakes the loop itself, so the main thread's CPU is never measured in such a
// run. False when nothing came.
bool wait_for_marks(Session& session, SongPresence* presence, const bool& checked,
                    double* longest_ms) {
    QEventLoop loop;
    bool came = true;
    // Both kinds of run turn the loop at least this long after each action, so that both are
    // measured at one pace: actions run back to back, without the marks' wait, find the caches
    // warmer and cost less than the same actions a user makes.
    QElapsedTimer paced;
    paced.start();
    constexpr int kPaceMs = 40;
    auto done = [&] {
        if (paced.elapsed() < kPaceMs) return;
        if (!session.app->songs.loading() && (!presence || checked)) loop.quit();
    };
    QTimer::singleShot(kPaceMs, &loop, done);
    QObject::connect(&session.app->songs, &SongLibrary::rows_changed, &loop, done);
    if (presence) QObject::connect(presence, &SongPresence::checked, &loop, done);
    QElapsedTimer turn;
    turn.start();
    QTimer ticks;
    if (longest_ms) {
        QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
            *longest_ms = std::max(*longest_ms, double(turn.nsecsElapsed()) / 1e6 - 1.0);
            turn.restart();
        });
        ticks.start(1);
    }
    // The load may end between two of its own signals' checks: look again now and then, rarely
    // enough to cost nothing measurable.
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, &loop, done);
    again.start(250);
    QTimer::singleShot(10000, &loop, [&] {
        came = false;
        loop.quit();
    });
    QTimer::singleShot(0, &loop, done);
    loop.exec();
    return came;
}

// One timed action, run while the loop turns: what it cost the main thread and how long until
// its marks were shown; then once more, untimed, for the event loop's longest turn meanwhile.
template <typename Action>
void time_marks(benchmark::State& state, Session& session, Action action) {
    SongPresence* presence = presence_of(session);
    bool checked = false;
    if (presence) {
        QObject::connect(presence, &SongPresence::checked, presence, [&] { checked = true; });
    }
    double wall_ms = 0, cpu_ms = 0, marks_ms = 0, longest_ms = 0;
    double action_cpu_ms = 0, wait_cpu_ms = 0;  // parts of cpu_ms: until the list is painted, then
                                                // while waiting for the marks
    for (auto _ : state) {
        checked = false;
        QElapsedTimer clock;
        clock.start();
        const double cpu_before = thread_cpu_ms();
        action();
        Session::settle();
        wall_ms += double(clock.nsecsElapsed()) / 1e6;
        const double cpu_acted = thread_cpu_ms();
        if (!wait_for_marks(session, presence, checked, nullptr)) {
            state.SkipWithError("no marks came");
            return;
        }
        marks_ms += double(clock.nsecsElapsed()) / 1e6;
        const double cpu_waited = thread_cpu_ms();
        Session::settle();  // the marks drawn, within the action's cost
        cpu_ms += thread_cpu_ms() - cpu_before;
        action_cpu_ms += cpu_acted - cpu_before;
        wait_cpu_ms += cpu_waited - cpu_acted;
    }
    checked = false;
    action();
    Session::settle();
    if (!wait_for_marks(session, presence, checked, &longest_ms)) {
        state.SkipWithError("no marks came");
        return;
    }
    Session::settle();
    const double runs = double(state.iterations());
    state.counters["painted_ms"] = wall_ms / runs;
    state.counters["main_cpu_ms"] = cpu_ms / runs;
    state.counters["acting_cpu_ms"] = action_cpu_ms / runs;
    state.counters["waiting_cpu_ms"] = wait_cpu_ms / runs;
    state.counters["longest_turn_ms"] = longest_ms;
    if (presence) state.counters["marked_ms"] = marks_ms / runs;
    state.SetLabel(presence ? "marks" : "no marks");
}

// A session at `songs` songs with the marks or without them.
std::unique_ptr<Session> marked_session(int songs, bool marks) {
    auto session = std::make_unique<Session>(library_of(songs));
    wait_until_loaded(*session);
    if (!marks) delete presence_of(*session);
    // The title's recolouring, every 150 ms, would land in the marks' 30 ms wait one time in
    // five, and not in the unmarked actions', which wait for nothing: it is stopped in both.
    if (auto* title = session->root->findChild<QTimer*>(QStringLiteral("title_timer"))) {
        title->stop();
    }
    Session::settle();
    return session;
}

// The start of the list: from asking for the library to the first rows shown and marked, the
// rest read meanwhile.
void BM_MarksLoadLibrary(benchmark::State& state) {
    auto session = marked_session(int(state.range(0)), state.range(1) != 0);
    time_marks(state, *session, [&] {
        session->app->songs.forget();
        session->app->load_library();
    });
}
BENCHMARK(BM_MarksLoadLibrary)
    ->ArgsProduct({{1000000}, {0, 1}})
    ->ArgNames({"library", "marks"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// PageDown in the list: a page of rows never seen comes into view.
void BM_MarksPageDown(benchmark::State& state) {
    auto session = marked_session(int(state.range(0)), state.range(1) != 0);
    QListView* list = session->app->library_listbox;
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    Session::settle();
    time_marks(state, *session, [&] { QTest::keyClick(list, Qt::Key_PageDown); });
}
BENCHMARK(BM_MarksPageDown)
    ->ArgsProduct({{1000000}, {0, 1}})
    ->ArgNames({"library", "marks"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The window activated: the library file compared with the path, the rows in view checked again.
void BM_MarksActivation(benchmark::State& state) {
    auto session = marked_session(int(state.range(0)), state.range(1) != 0);
    time_marks(state, *session, [&] { emit session->root->activated(); });
}
BENCHMARK(BM_MarksActivation)
    ->ArgsProduct({{1000000}, {0, 1}})
    ->ArgNames({"library", "marks"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tonnelix
