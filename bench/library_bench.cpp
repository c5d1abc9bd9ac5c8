// Keystroke, refill and import costs of the real library screen, offscreen, at library sizes that
// users with big collections have.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>

#include "app/tonnelix_app.h"
#include "playback/audio_output.h"
#include "session.h"
#include "store/library_store.h"

namespace tonnelix {
namespace {

// Title-like text: a few words from a small vocabulary, so that searches match many rows.
QString make_title(std::mt19937& rng, int index) {
    static const char* words[] = {"Love",  "Night", "Été",    "Rock",  "Blue",  "Danse", "Rêve",
                                  "Ocean", "Fire",  "Soleil", "Ville", "Heart", "Zéro",  "Moon"};
    std::uniform_int_distribution<int> pick(0, 13);
    return QStringLiteral("%1 %2 %3 (%4)")
        .arg(words[pick(rng)], words[pick(rng)], words[pick(rng)])
        .arg(index);
}

// Writes `count` songs straight into a new database file, in one transaction, as a fixture.
void fill_library(const std::string& path, int count) {
    { LibraryStore schema(path); }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO songs (title, file_path) VALUES (?1, ?2)", -1, &insert,
                       nullptr);
    std::mt19937 rng(42);
    for (int i = 0; i < count; ++i) {
        QByteArray title = make_title(rng, i).toUtf8();
        QByteArray file = "/music/" + title + ".mp3";
        sqlite3_bind_text(insert, 1, title.constData(), int(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, file.constData(), int(file.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Prepares a library of `songs` titles in the session's working directory.
Session::Prepare library_of(int songs) {
    return [songs] { fill_library("tonnelix.db", songs); };
}

void BM_SearchKeystroke(benchmark::State& state) {
    Session session(library_of(static_cast<int>(state.range(0))));
    QLineEdit* field = session.app->search_entry;
    field->setFocus();
    bool typed = false;
    for (auto _ : state) {
        // Alternates between "o" (most rows) and the empty query (all rows).
        if (typed) {
            QTest::keyClick(field, Qt::Key_Backspace);
        } else {
            QTest::keyClick(field, Qt::Key_O);
        }
        typed = !typed;
        Session::settle();
    }
    state.counters["rows"] = session.app->library_listbox->model()->rowCount();
}
BENCHMARK(BM_SearchKeystroke)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadLibrary(benchmark::State& state) {
    Session session(library_of(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        session.app->load_library();
        Session::settle();
    }
}
BENCHMARK(BM_LoadLibrary)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The dialog import of <files> new files into a library of <library size> songs: each file is
// committed before the next, and the list refilled at most once per frame.
void BM_Import(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    QStringList paths;
    std::mt19937 rng(7);
    for (int i = 0; i < files; ++i) paths << "/music/import/" + make_title(rng, i) + " new.mp3";
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<Session>(library_of(static_cast<int>(state.range(1))));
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
    ->Args({1000, 0})
    ->Args({1000, 100000})
    ->Args({10000, 0})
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
    ->ArgNames({"files", "library"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
}  // namespace tonnelix
