// Import and export of a 10,000-track playlist through the real playlists window, offscreen: from
// the button or the menu entry to the box that ends it, the files on the disk.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/tonnelix_app.h"
#include "playlists/m3u.h"
#include "session.h"
#include "store/library_store.h"

namespace tonnelix {
namespace {

// `tracks` audio files in album folders of ten, and a playlist naming them all as another player
// writes one: absolute paths, a "#EXTINF" line before each.
struct PlaylistOnDisk {
    explicit PlaylistOnDisk(int tracks) {
        const std::string root = dir.path().toStdString();
        std::string text = "#EXTM3U\n";
        for (int i = 0; i < tracks; ++i) {
            const std::string folder = root + "/Artiste " + std::to_string(i / 100) + "/Album " +
                                       std::to_string(i / 10 % 10);
            if (i % 10 == 0) std::filesystem::create_directories(folder);
            const std::string file = folder + "/Piste " + std::to_string(i) + ".mp3";
            std::ofstream(file) << "x";
            text += "#EXTINF:215,Artiste - Piste " + std::to_string(i) + "\n" + file + "\n";
        }
        playlist = root + "/Tout.m3u8";
        std::ofstream(playlist, std::ios::binary) << text;
        bytes = text;
    }
    QTemporaryDir dir;
    std::string playlist;
    std::string bytes;
};

const PlaylistOnDisk& ten_thousand() {
    static const PlaylistOnDisk playlist(10000);
    return playlist;
}

// Imports the playlist into a library that holds none of its songs (<known> 0: each is added)
// or all of them (1: each is found by its title).
void BM_ImportPlaylist(benchmark::State& state) {
    const PlaylistOnDisk& source = ten_thousand();
    const bool known = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<Session>();
        if (known) {
            session->dialogs.file_answers.push_back({QString::fromStdString(source.playlist)});
            session->app->import_playlist();
        }
        session->dialogs.messages.clear();
        session->dialogs.file_answers.push_back({QString::fromStdString(source.playlist)});
        state.ResumeTiming();
        session->app->import_playlist();
        state.PauseTiming();
        if (session->dialogs.messages.size() != 1 ||
            !session->dialogs.messages[0].text.contains("10000 chansons")) {
            state.SkipWithError("the playlist was not imported whole");
        }
        session.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportPlaylist)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("known")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// Exports a playlist of 10,000 tracks to a new file.
void BM_ExportPlaylist(benchmark::State& state) {
    const PlaylistOnDisk& source = ten_thousand();
    auto session = std::make_unique<Session>();
    session->dialogs.file_answers.push_back({QString::fromStdString(source.playlist)});
    session->app->import_playlist();
    const RowId id = *session->store->playlist_id_of_name("Tout");
    const QString target = session->dir.filePath("Export.m3u8");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(target.toStdString());
        session->dialogs.messages.clear();
        session->dialogs.save_answers.push_back(target);
        state.ResumeTiming();
        session->app->export_playlist(id, "Tout");
        state.PauseTiming();
        if (session->dialogs.messages.size() != 1 ||
            session->dialogs.messages[0].title != "Succès") {
            state.SkipWithError("the playlist was not exported");
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExportPlaylist)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The parser alone, on the same 10,000 entries in memory.
void BM_ParseM3u(benchmark::State& state) {
    const PlaylistOnDisk& source = ten_thousand();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse_m3u(source.bytes, false, "/musique"));
    }
}
BENCHMARK(BM_ParseM3u)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tonnelix
