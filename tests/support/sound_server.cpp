/*
 * Runs a private sound server whose sink is called `out` and records what that sink plays. start()
 * launches the processes of the chosen route, polls until the sink is listed, then starts the
 * recorder if one is wanted. The server's processes, pactl and parec all run with the settings of
 * environment(), and use_in_this_process() copies some of them into the test itself. parec writes
 * to one growing file, and a recording is the part of it past recording_from_. The session bus
 * outlives kill(), so a server started again finds the same bus.
 */
#include "support/sound_server.h"

#include "support/private_bus.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tonnelix::test_support {

namespace {

// A private PipeWire: no device of its own, only the null sink, and the graph's clock held at the
// sink's rate so that nothing is resampled on the way to the recorder.
constexpr const char* kPipewireConf = R"(
context.properties = {
    core.daemon = true
    core.name = pipewire-0
    default.clock.rate = 44100
    default.clock.allowed-rates = [ 44100 ]
    link.max-buffers = 16
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-access args = { } }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-session-manager }
]
context.objects = [
    { factory = spa-node-factory
        args = {
            factory.name = support.node.driver
            node.name = Dummy-Driver
            node.group = pipewire.dummy
            priority.driver = 20000
        }
    }
    { factory = adapter
        args = {
            factory.name = support.null-audio-sink
            node.name = out
            node.description = out
            media.class = Audio/Sink
            audio.position = [ FL FR ]
            audio.rate = 44100
            audio.format = S16LE
            object.linger = true
            priority.driver = 30000
            priority.session = 30000
        }
    }
]
)";

// Where recordings go: a tmpfs, so that a busy disk never holds up the recorder.
std::string memory_folder() {
    return std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                                     : std::filesystem::temp_directory_path();
}

}  // namespace

// The accepted values are the names that name_of gives, compared whole; an unknown name falls back
// to pulseaudio, as an unset variable does.
SoundRoute route_from_environment() {
    const char* name = std::getenv("TONNELIX_SOUND_ROUTE");
    if (!name) return SoundRoute::pulseaudio;
    for (SoundRoute r :
         {SoundRoute::pulseaudio, SoundRoute::pipewire_pulse, SoundRoute::pipewire}) {
        if (std::strcmp(name, name_of(r)) == 0) return r;
    }
    return SoundRoute::pulseaudio;
}

const char* name_of(SoundRoute route) {
    switch (route) {
        case SoundRoute::pulseaudio:
            return "pulseaudio";
        case SoundRoute::pipewire_pulse:
            return "pipewire-pulse";
        case SoundRoute::pipewire:
            return "pipewire";
    }
    return "pulseaudio";
}

// PulseAudio is told its socket's path on the command line, while pipewire-pulse puts its own at
// pulse/native under the runtime folder, which environment() sets to `folder`.
SoundServer::SoundServer(std::string folder, SoundRoute route)
    : folder_(std::move(folder)),
      route_(route),
      pulse_socket_(route == SoundRoute::pulseaudio ? folder_ + "/pulse-native"
                                                    : folder_ + "/pulse/native") {
    static int made = 0;
    // The process number keeps test programs running side by side apart, and the counter keeps
    // apart several servers within one program.
    recording_file_ = memory_folder() + "/tonnelix-recording-" +
                      std::to_string(QCoreApplication::applicationPid()) + "-" +
                      std::to_string(++made) + ".raw";
}

SoundServer::~SoundServer() {
    // Stops the recorder before its file is removed. The bus has to be ended separately, as kill()
    // leaves it running.
    kill();
    if (bus_.state() != QProcess::NotRunning) {
        bus_.kill();
        bus_.waitForFinished();
    }
    std::filesystem::remove(recording_file_);
}

// Built afresh at each call, because the bus address is not known until start_pipewire() has
// started the bus.
QProcessEnvironment SoundServer::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = QString::fromStdString(folder_);
    // Its cookie, runtime files, sockets and configuration stay in the test's folder.
    for (const char* name :
         {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "PIPEWIRE_RUNTIME_DIR"}) {
        env.insert(QString::fromLatin1(name), home);
    }
    env.insert(QStringLiteral("PULSE_SERVER"), QString::fromStdString(address()));
    env.insert(QStringLiteral("PIPEWIRE_REMOTE"), QStringLiteral("pipewire-0"));
    // Without a private bus the variable stays unset, so that the programs do not inherit the
    // address of the desktop's own bus.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!bus_address_.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_address_);
    return env;
}

// The process is held by pointer, so the reference returned stays good while processes_ grows,
// until kill() clears it. Merging the channels lets wait_for_sink() quote error output too. The
// caller must still wait for the start to learn whether it worked.
QProcess& SoundServer::launch(const QString& program, const QStringList& args) {
    auto& p = *processes_.emplace_back(std::make_unique<QProcess>());
    p.setProcessEnvironment(environment());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    return p;
}

bool SoundServer::running() const {
    // The front is the process launched first: pulseaudio, or the PipeWire graph. If wireplumber
    // or pipewire-pulse alone dies, this still says true.
    return !processes_.empty() && processes_.front()->state() != QProcess::NotRunning;
}

// After an earlier start, kill() must come first: otherwise the new server lands behind the old
// one in processes_, and running() goes on watching the old. On false, `error` holds the reason,
// and whatever did start runs on until kill() or the destructor.
bool SoundServer::start(bool recorded) {
    // A killed server leaves them behind.
    std::filesystem::remove(pulse_socket_);
    std::filesystem::remove(folder_ + "/pulse/pid");
    const bool started = route_ == SoundRoute::pulseaudio ? start_pulseaudio() : start_pipewire();
    if (!started) return false;
    if (!wait_for_sink()) return false;
    return !recorded || start_recorder();
}

bool SoundServer::start_pulseaudio() {
    // With -n the default script is not loaded, so the modules are those given here; an idle time
    // of -1 keeps the server up while no client is connected.
    QProcess& server =
        launch(QStringLiteral("pulseaudio"),
               {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=false",
                "--log-target=stderr", "--log-level=error", "-L",
                "module-null-sink sink_name=out rate=44100 channels=2 format=s16le", "-L",
                QString::fromStdString("module-native-protocol-unix auth-anonymous=1 socket=" +
                                       pulse_socket_),
                // As a desktop loads it, so that an idle sink is seen suspended.
                "-L", "module-suspend-on-idle timeout=5"});
    // Shows just that the program could be launched; whether it serves the sink is for
    // wait_for_sink() to find out.
    if (!server.waitForStarted()) {
        error = "pulseaudio ne démarre pas (paquet pulseaudio absent ?)";
        return false;
    }
    return true;
}

bool SoundServer::start_pipewire() {
    for (const char* stale : {"/pipewire-0", "/pipewire-0.lock"}) {
        // An old socket file would also end the wait below at once, before the new graph is
        // listening.
        std::filesystem::remove(folder_ + stale);
    }
    // A bus still running from an earlier start is used again with its address. It has to be up
    // before the launches below, which hand that address on through environment().
    if (bus_.state() == QProcess::NotRunning) {
        bus_address_ = start_private_bus(bus_);
        if (bus_address_.isEmpty()) {
            error = "dbus-daemon ne démarre pas";
            return false;
        }
    }
    const std::string conf = folder_ + "/pipewire-private.conf";
    // The temporary stream is closed at the end of this statement, so the configuration is
    // complete before pipewire reads it.
    std::ofstream(conf) << kPipewireConf;
    QProcess& graph = launch(QStringLiteral("pipewire"), {"-c", QString::fromStdString(conf)});
    if (!graph.waitForStarted()) {
        error = "pipewire ne démarre pas (paquet pipewire absent ?)";
        return false;
    }
    // The socket first, or the session manager and the PulseAudio service find nobody.
    for (int i = 0; i < 100 && !std::filesystem::exists(folder_ + "/pipewire-0"); ++i) {
        // Waits two seconds at most (100 times 20 ms). Running out is not reported here; a graph
        // that never comes up shows in wait_for_sink().
        QThread::msleep(20);
    }
    QProcess& session = launch(QStringLiteral("wireplumber"), {});
    // Needed on the plain pipewire route as well, since pactl and parec speak the PulseAudio
    // protocol.
    QProcess& pulse = launch(QStringLiteral("pipewire"), {"-c", "pipewire-pulse.conf"});
    if (!session.waitForStarted() || !pulse.waitForStarted()) {
        error = "wireplumber ou pipewire-pulse ne démarre pas";
        return false;
    }
    return true;
}

bool SoundServer::wait_for_sink() {
    for (int i = 0; i < 100; ++i) {
        QProcess info;
        info.setProcessEnvironment(environment());
        info.start(QStringLiteral("pactl"), {"list", "short", "sinks"});
        // pactl separates its fields with tabs, so the tabs around the name keep a longer one such
        // as out2 from matching.
        if (info.waitForFinished(2000) && info.exitCode() == 0 &&
            info.readAllStandardOutput().contains("\tout\t")) {
            return true;
        }
        // No use in asking again once the server itself is gone; the message below then quotes
        // what the processes printed.
        if (!running()) break;
        QThread::msleep(50);
    }
    error = std::string(name_of(route_)) + " ne répond pas : ";
    for (auto& p : processes_) error += p->readAll().toStdString();
    return false;
}

void SoundServer::kill() {
    for (QProcess* p : {&recorder_}) {
        if (p->state() == QProcess::NotRunning) continue;
        p->kill();
        p->waitForFinished();
    }
    // The graph first, as a crash takes it: its clients see it go.
    for (auto& p : processes_) {
        if (p->state() == QProcess::NotRunning) continue;
        p->kill();
        p->waitForFinished();
    }
    // Leaves the front free for the next start's server, which running() relies on.
    processes_.clear();
    recorder_.close();
}

// Changes the whole test process, replacing values already set, so it must be called before SDL's
// audio is initialised, which is when SDL reads SDL_AUDIODRIVER. HOME and the XDG folders are left
// as they were.
void SoundServer::use_in_this_process() const {
    const QProcessEnvironment env = environment();
    for (const char* name : {"PULSE_SERVER", "PIPEWIRE_RUNTIME_DIR", "PIPEWIRE_REMOTE"}) {
        setenv(name, env.value(QString::fromLatin1(name)).toUtf8().constData(), 1);
    }
    if (route_ == SoundRoute::pipewire) {
        setenv("SDL_AUDIODRIVER", "pipewire", 1);
    } else {
        // The PulseAudio protocol, whoever serves it.
        setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    }
}

std::string SoundServer::sink_state() const {
    QProcess list;
    list.setProcessEnvironment(environment());
    list.start(QStringLiteral("pactl"), {"list", "short", "sinks"});
    if (!list.waitForFinished(2000)) return {};
    for (const QByteArray& line : list.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // A line holds index, name, driver, sample format and state, as in 0, out,
        // module-null-sink.c, s16le 2ch 44100Hz, IDLE. The format has spaces in it, hence the
        // split at tabs. The result is empty when pactl fails to finish or `out` is not listed.
        if (fields.size() >= 5 && fields[1] == "out") return fields[4].trimmed().toStdString();
    }
    return {};
}

bool SoundServer::start_recorder() {
    recorder_.setProcessEnvironment(environment());
    // An earlier recording left here could pass for the first block in the wait below.
    std::filesystem::remove(recording_file_);
    recorder_.setStandardOutputFile(QString::fromStdString(recording_file_));
    // Against pipewire-pulse the recorder must ask for short fragments itself: it is otherwise
    // handed two seconds at a time, and a recording stopped early loses its end. Not shorter than
    // the graph's default cycle of 1,024 frames, though: the shortest latency any client asks for
    // sets every client's deadline, and the graph should run as a desktop's does.
    const int latency = route_ == SoundRoute::pulseaudio ? 10 : 24;
    // 1,024 frames at 44,100 Hz last about 23.2 ms, so 24 ms lies just above one cycle. Rate,
    // format and channels are the sink's own, so the samples need no conversion.
    recorder_.start(QStringLiteral("parec"),
                    {"--device=out.monitor", "--raw", "--format=s16le", "--rate=44100",
                     "--channels=2", QStringLiteral("--latency-msec=%1").arg(latency)});
    if (!recorder_.waitForStarted()) {
        error = "parec ne démarre pas (paquet pulseaudio-utils absent ?)";
        return false;
    }
    // Until the first block has come, the sink still renders in its long ones.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::error_code failed;
    // file_size sets `failed` on each round before it is tested; a file that does not exist yet
    // counts as still waiting.
    while (std::filesystem::file_size(recording_file_, failed) == 0 || failed) {
        if (std::chrono::steady_clock::now() > give_up) {
            error = "parec n'enregistre rien";
            return false;
        }
        QThread::msleep(10);
    }
    QThread::msleep(100);
    // Puts the mark after all that was written while the recorder settled.
    start_recording();
    return true;
}

void SoundServer::start_recording() {
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(recording_file_, failed);
    // Moves the mark and leaves parec running. A frame takes 4 bytes, so a size of 10,003 is
    // rounded down to 10,000 and reading begins on a left sample, not in the middle of a frame.
    recording_from_ = failed ? 0 : size / 4 * 4;
}

std::vector<std::int16_t> SoundServer::read_recording() const {
    std::ifstream file(recording_file_, std::ios::binary);
    file.seekg(std::streamoff(recording_from_));
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // Drops a frame that is still being written: 10 bytes give 4 samples, the first 8 bytes. The
    // bytes are copied as they are, which fits a little-endian machine, as the recording is s16le.
    std::vector<std::int16_t> frames(bytes.size() / 4 * 2);
    // Nothing recorded yet: an empty vector's data() may be null, which memcpy must not be given.
    if (!frames.empty()) std::memcpy(frames.data(), bytes.data(), frames.size() * 2);
    return frames;
}

// The recorder runs on and the mark stays, so a later call returns the same frames again with any
// newer ones behind them, until start_recording() moves the mark.
std::vector<std::int16_t> SoundServer::stop_recording() {
    QThread::msleep(100);  // what the recorder has on its way
    return read_recording();
}

bool SoundServer::record_until(const std::function<bool(const std::vector<std::int16_t>&)>& done,
                               int timeout_ms) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // `done` is given the whole recording since the mark each time, not just what is new. It is
    // asked before the clock is looked at, so a recording that is already complete passes even
    // with a timeout of 0.
    while (!done(read_recording())) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        QTest::qWait(50);  // the program's event loop goes on meanwhile
    }
    return true;
}

}  // namespace tonnelix::test_support
