// Length probe and track start on 5-minute files of each format, made at start with libsndfile.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <unistd.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/tonnelix_app.h"
#include "library/title_list_model.h"
#include "playback/audio_output.h"
#include "playback/duration_probe.h"
#include "session.h"
#include "store/library_store.h"
#include "support/sound_server.h"
#include "support/system.h"

namespace tonnelix {
namespace {

// Five minutes of a tone whose loudness wanders, so a VBR encoder varies its bit rate.
void write_track(const std::string& path, int format) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error(sf_strerror(nullptr));
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_MPEG_LAYER_III) {
        int mode = SF_BITRATE_MODE_VARIABLE;
        sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof(mode));
    }
    std::vector<short> block(2 * 4410);
    for (int b = 0; b < 3000; ++b) {
        double level = 0.05 + 0.3 * (0.5 + 0.5 * std::sin(b * 0.01));
        for (int i = 0; i < 4410; ++i) {
            double t = (b * 4410 + i) / 44100.0;
            auto v = static_cast<short>(32767 * level * std::sin(2 * M_PI * (220 + b % 50) * t));
            block[2 * i] = block[2 * i + 1] = v;
        }
        sf_writef_short(file, block.data(), 4410);
    }
    sf_close(file);
}

struct Tracks {
    Tracks() {
        write_track(path("wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        write_track(path("flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        write_track(path("mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    }
    std::string path(const char* ending) const {
        return dir.path().toStdString() + "/five_minutes." + ending;
    }
    QTemporaryDir dir;
};

Tracks& tracks() {
    static Tracks made;
    return made;
}

void BM_ProbeLength(benchmark::State& state, const char* ending) {
    std::string file = tracks().path(ending);
    double seconds = 0;
    for (auto _ : state) seconds = probe_audio_duration(file);
    state.counters["seconds"] = seconds;
}
BENCHMARK_CAPTURE(BM_ProbeLength, wav, "wav")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProbeLength, flac, "flac")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProbeLength, mp3, "mp3")->Unit(benchmark::kMillisecond);

// A session whose library holds the 5-minute MP3.
Session::Prepare five_minute_library() {
    return [] { LibraryStore("tonnelix.db").add_song("Cinq minutes", tracks().path("mp3")); };
}

// From the double click on the title to the end of the first tick (play_song runs it).
void BM_PlaySong(benchmark::State& state) {
    Session session(five_minute_library());
    TonnelixApp& app = *session.app;
    QWidget* viewport = app.library_listbox->viewport();
    QPoint row = app.library_listbox->visualRect(app.library_model->index(0)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, row);
    for (auto _ : state) {
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, row);
        if (!app.player->playing()) state.SkipWithError("the track did not start");
        state.PauseTiming();
        app.show_library();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlaySong)->Unit(benchmark::kMillisecond);

// Runs the event loop for `ms` and reports the whole process's CPU time over it (every thread:
// decoding, mixing, the event loop) as a share of one core. A plain event loop, not QTest::qWait,
// whose own polling every few milliseconds would be counted.
void measure_cpu(benchmark::State& state, int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    auto cpu_before = std::clock();
    QElapsedTimer wall;
    wall.start();
    loop.exec();
    double cpu = double(std::clock() - cpu_before) / CLOCKS_PER_SEC;
    state.SetIterationTime(wall.elapsed() / 1000.0);
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / (wall.elapsed() / 1000.0);
}

// The whole process's CPU time (every thread: decoding, mixing, the event loop) over 10 s of a
// track playing with the player screen shown, as a share of one core; argument 0 shows the screen
// with nothing playing, the floor.
void BM_PlayingCpu(benchmark::State& state) {
    Session session(five_minute_library());
    TonnelixApp& app = *session.app;
    for (auto _ : state) {
        if (state.range(0)) {
            app.play_song_by_title("Cinq minutes");
        } else {
            app.show_player();
        }
        measure_cpu(state, 10000);
    }
}
BENCHMARK(BM_PlayingCpu)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

// Starts `server` unrecorded (a desktop's sink does not render the recorder's short blocks) and
// points this process's sound at it; false, the benchmark skipped with the reason, when it cannot.
bool serve_this_process(test_support::SoundServer& server, benchmark::State& state) {
    if (!server.start(/*recorded=*/false)) {
        state.SkipWithError(server.error.c_str());
        return false;
    }
    server.use_in_this_process();
    return true;
}

// The same on a real sound server (a private PulseAudio with a null sink, as tests/ starts one,
// with no recorder): the whole process's CPU over 60 s of the 5-minute MP3 playing, the player
// screen shown.
void BM_PlayingCpuReal(benchmark::State& state) {
    QTemporaryDir server_dir;
    test_support::SoundServer server(server_dir.path().toStdString());
    if (!serve_this_process(server, state)) return;
    {
        Session session(five_minute_library());
        TonnelixApp& app = *session.app;
        for (auto _ : state) {
            app.play_song_by_title("Cinq minutes");
            measure_cpu(state, 60000);
        }
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // the other benchmarks' output
}
BENCHMARK(BM_PlayingCpuReal)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The event loop's longest stall, in milliseconds, from just before `act` (which runs on it) to
// `watch_ms` later: the longest time between two turns of a 1 ms timer.
double longest_stall_ms(const std::function<void()>& act, int watch_ms) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer turn;
    turn.setTimerType(Qt::PreciseTimer);
    turn.setInterval(1);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    turn.start();
    last = clock.nsecsElapsed();
    act();
    QEventLoop loop;
    QTimer::singleShot(watch_ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    return double(longest) / 1e6;
}

// The event loop's longest stall while a track starts on a real sound server (a private
// PulseAudio with a null sink, unrecorded), the device found resting (argument 0: nothing played
// for a while), running (1: another track plays) or lost (2: the server was killed while a track
// played, and is back), or resting with the file no longer in the page cache (3). Each
// iteration's time is that stall.
void BM_StartStallReal(benchmark::State& state) {
    QTemporaryDir server_dir;
    test_support::SoundServer server(server_dir.path().toStdString());
    if (!serve_this_process(server, state)) return;
    {
        Session session(five_minute_library());
        TonnelixApp& app = *session.app;
        const QString title = QStringLiteral("Cinq minutes");
        double longest = 0;
        for (auto _ : state) {
            state.PauseTiming();
            switch (state.range(0)) {
                case 0:
                    app.player->stop();
                    QTest::qWait(1500);  // the device closed meanwhile
                    break;
                case 1:
                    app.play_song_by_title(title);
                    QTest::qWait(1500);
                    break;
                case 2:
                    app.play_song_by_title(title);
                    QTest::qWait(1000);
                    server.kill();
                    // Unpaused, the device was never lost: this start would not be the one
                    // measured.
                    if (!QTest::qWaitFor([&] { return app.player->paused(); }, 5000))
                        state.SkipWithError("the server's loss was not noticed");
                    if (!server.start(/*recorded=*/false))
                        state.SkipWithError(server.error.c_str());
                    break;
                case 3:
                    app.player->stop();
                    QTest::qWait(1500);
                    test_support::drop_from_memory(tracks().path("mp3"));
                    break;
            }
            state.ResumeTiming();
            const double stall = longest_stall_ms([&] { app.play_song_by_title(title); }, 1500);
            longest = std::max(longest, stall);
            state.SetIterationTime(stall / 1000.0);
            if (!app.player->playing()) state.SkipWithError("the track did not start");
        }
        state.counters["longest_stall_ms"] = longest;
        app.player->stop();
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // the other benchmarks' output
}
BENCHMARK(BM_StartStallReal)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

// The whole process's CPU time over 60 s with nothing ever played, as a share of one core: argument
// 0 with the library screen shown (its title animating), 1 with the player screen shown.
void BM_IdleCpu(benchmark::State& state) {
    Session session;
    TonnelixApp& app = *session.app;
    if (state.range(0)) app.show_player();
    QTest::qWait(500);  // past the first frames and the search's preparation
    for (auto _ : state) {
        measure_cpu(state, 60000);
    }
}
BENCHMARK(BM_IdleCpu)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

// The process's resident memory in bytes and its open file descriptors, from /proc.
std::pair<double, int> memory_and_descriptors() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    int descriptors = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++descriptors;
    }
    return {double(resident) * double(sysconf(_SC_PAGESIZE)), descriptors};
}

// Starts 10,000 tracks in a row on the player screen (a short file, the dummy driver), as a long
// evening of listening does, and reports what memory and descriptors grew by: both must stay
// flat. The first hundred starts warm the caches before the count begins.
void BM_StartTracks(benchmark::State& state) {
    Session session(five_minute_library());
    TonnelixApp& app = *session.app;
    const QString file = QString::fromStdString(TONNELIX_SOURCE "/tests/fixtures/cbr.mp3");
    for (int i = 0; i < 100; ++i) app.play_song(file, "Court");
    Session::settle();
    const auto [memory_before, descriptors_before] = memory_and_descriptors();
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            app.play_song(file, "Court");
            if (i % 100 == 0) Session::settle();
        }
    }
    Session::settle();
    const auto [memory_after, descriptors_after] = memory_and_descriptors();
    state.counters["memory_growth_KiB"] = (memory_after - memory_before) / 1024.0;
    state.counters["descriptor_growth"] = descriptors_after - descriptors_before;
    state.counters["starts_per_s"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StartTracks)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tonnelix
