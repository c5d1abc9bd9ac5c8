// Plays one file to its end through the real program, then through paplay, again and again, on a
// private sound server whose sink's monitor is recorded into memory; says for each play whether
// every sample came out, once and in order. Run by bench/sound_under_load.sh, which loads the
// machine meanwhile. Usage: sound_under_load TONNELIX ROUTE PLAYS FILE_ENDING [SECONDS]
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/sound_compare.h"
#include "support/sound_server.h"

namespace {

using tonnelix::test_support::decode_reference;
using tonnelix::test_support::describe;
using tonnelix::test_support::ends_with;
using tonnelix::test_support::find_stretches;
using tonnelix::test_support::frames_of;
using tonnelix::test_support::kRate;
using tonnelix::test_support::make_noise;
using tonnelix::test_support::Samples;
using tonnelix::test_support::SoundRoute;
using tonnelix::test_support::SoundServer;
using tonnelix::test_support::write_sound_file;

struct Outcome {
    bool whole = false;
    // Only the first frames are missing, the rest whole: a server rewinds a stream that starts
    // straight away into a running sink, which the program's silent start guards against.
    long long cut = 0;
    double seconds = 0;  // from the player's start to the end heard
    std::string what;    // the stretches found, when not whole
};

// Starts `player` with `args` and records until the file's end is heard (at most a minute), then
// ends the player if it is still there.
Outcome record_play(SoundServer& server, const QString& player, const QStringList& args,
                    const QProcessEnvironment& env, const QString& folder, const Samples& file,
                    int tolerance) {
    server.start_recording();
    const auto began = std::chrono::steady_clock::now();
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(player, args);
    Outcome out;
    if (!p.waitForStarted()) {
        out.what = player.toStdString() + " does not start";
        return out;
    }
    const bool ended = server.record_until(
        [&](const Samples& r) { return ends_with(r, file, 1.0, tolerance); }, 60000);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const Samples recording = server.stop_recording();
    if (p.state() != QProcess::NotRunning) {
        p.terminate();
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
        }
    }
    const auto s = find_stretches(recording, file, 1.0, tolerance);
    const bool to_the_end = ended && s.size() == 1 && s[0].from + s[0].length == frames_of(file);
    out.whole = to_the_end && s[0].from == 0;
    if (to_the_end && s[0].from > 0 && s[0].from < kRate / 10) out.cut = s[0].from;
    if (out.cut) out.what = "first " + std::to_string(out.cut) + " frames cut";
    if (!out.whole && !out.cut) out.what = (ended ? "" : "no end heard; ") + describe(s);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr,
                     "Usage: sound_under_load TONNELIX ROUTE PLAYS FILE_ENDING [SECONDS]\n");
        return 2;
    }
    const QString tonnelix = QString::fromLocal8Bit(argv[1]);
    setenv("TONNELIX_SOUND_ROUTE", argv[2], 1);
    const int plays = std::atoi(argv[3]);
    const std::string ending = argv[4];
    const double seconds = argc > 5 ? std::atof(argv[5]) : 5.0;

    QTemporaryDir dir;
    SoundServer server(dir.path().toStdString());
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", server.error.c_str());
        return 1;
    }
    const std::string path = dir.path().toStdString() + "/noise." + ending;
    if (!write_sound_file(path, make_noise(seconds, 7))) return 1;
    const Samples file = decode_reference(path);
    const int tolerance = ending == "mp3" ? 1 : 0;  // the mixer's MP3 decoder rounds its own way

    QProcessEnvironment env = server.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), server.route() == SoundRoute::pipewire
                                                      ? QStringLiteral("pipewire")
                                                      : QStringLiteral("pulseaudio"));
    // The program's own folder, as a user starts it: its library and its logo.
    const QString folder = dir.path() + "/player";
    QDir().mkpath(folder + "/image");
    QFile::copy(QStringLiteral(TONNELIX_SOURCE "/image/TONNELIX.png"),
                folder + "/image/TONNELIX.png");

    int whole[2] = {0, 0};
    int cut[2] = {0, 0};
    for (int i = 1; i <= plays; ++i) {
        const Outcome ours = record_play(server, tonnelix, {QString::fromStdString(path)}, env,
                                         folder, file, tolerance);
        const Outcome control =
            record_play(server, QStringLiteral("paplay"), {QString::fromStdString(path)}, env,
                        folder, file, tolerance);
        whole[0] += ours.whole;
        whole[1] += control.whole;
        cut[0] += ours.cut > 0;
        cut[1] += control.cut > 0;
        const auto verdict = [](const Outcome& o) {
            return o.whole ? "whole" : o.cut ? "cut" : "BROKEN";
        };
        std::printf("%s %s play %2d  tonnelix %-6s %5.2f s %s | paplay %-6s %5.2f s %s\n", argv[2],
                    ending.c_str(), i, verdict(ours), ours.seconds, ours.what.c_str(),
                    verdict(control), control.seconds, control.what.c_str());
        std::fflush(stdout);
    }
    std::printf(
        "%s %s: tonnelix whole in %d of %d (start cut in %d), paplay whole in %d of %d "
        "(start cut in %d, whole after it)\n",
        argv[2], ending.c_str(), whole[0], plays, cut[0], whole[1], plays, cut[1]);
    return whole[0] == plays ? 0 : 1;
}
