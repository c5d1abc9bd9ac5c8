#include "support/sound_server.h"

#include <QProcessEnvironment>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tonnelix::test_support {

namespace {

QProcessEnvironment server_environment(const std::string& folder, const std::string& address) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = QString::fromStdString(folder);
    // Its cookie, runtime files and configuration stay in the test's folder.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    env.insert(QStringLiteral("PULSE_SERVER"), QString::fromStdString(address));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

}  // namespace

SoundServer::SoundServer(std::string folder)
    : folder_(std::move(folder)), socket_(folder_ + "/pulse-native") {}

SoundServer::~SoundServer() {
    for (QProcess* p : {&recorder_, &server_}) {
        if (p->state() == QProcess::NotRunning) continue;
        p->kill();
        p->waitForFinished();
    }
}

bool SoundServer::start(bool recorded) {
    std::filesystem::remove(socket_);  // a killed server leaves it behind
    server_.setProcessEnvironment(server_environment(folder_, address()));
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.start(
        QStringLiteral("pulseaudio"),
        {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=false",
         "--log-target=stderr", "--log-level=error", "-L",
         "module-null-sink sink_name=out rate=44100 channels=2 format=s16le", "-L",
         QString::fromStdString("module-native-protocol-unix auth-anonymous=1 socket=" + socket_)});
    if (!server_.waitForStarted()) {
        error = "pulseaudio ne démarre pas (paquet pulseaudio absent ?)";
        return false;
    }
    for (int i = 0; i < 100; ++i) {
        QProcess info;
        info.setProcessEnvironment(server_environment(folder_, address()));
        info.start(QStringLiteral("pactl"), {"info"});
        if (info.waitForFinished(2000) && info.exitCode() == 0) {
            return !recorded || start_recorder();
        }
        if (server_.state() == QProcess::NotRunning) break;
        QThread::msleep(50);
    }
    error = "pulseaudio ne répond pas : " + server_.readAll().toStdString();
    return false;
}

void SoundServer::kill() {
    recorder_.kill();
    recorder_.waitForFinished();
    server_.kill();
    server_.waitForFinished();
}

void SoundServer::use_in_this_process() const {
    setenv("PULSE_SERVER", address().c_str(), 1);
    unsetenv("SDL_AUDIODRIVER");
}

bool SoundServer::start_recorder() {
    recorder_.setProcessEnvironment(server_environment(folder_, address()));
    recorder_.start(QStringLiteral("parec"), {"--device=out.monitor", "--raw", "--format=s16le",
                                              "--rate=44100", "--channels=2", "--latency-msec=10"});
    if (!recorder_.waitForStarted()) {
        error = "parec ne démarre pas (paquet pulseaudio-utils absent ?)";
        return false;
    }
    // Until the first block has come, the sink still renders in its long ones.
    if (!recorder_.waitForReadyRead(5000)) {
        error = "parec n'enregistre rien";
        return false;
    }
    QThread::msleep(100);
    recorder_.readAllStandardOutput();
    return true;
}

void SoundServer::start_recording() {
    recorder_.readAllStandardOutput();
}

std::vector<std::int16_t> SoundServer::stop_recording() {
    recorder_.waitForReadyRead(100);
    const QByteArray bytes = recorder_.readAllStandardOutput();
    std::vector<std::int16_t> frames(std::size_t(bytes.size()) / 4 * 2);
    std::memcpy(frames.data(), bytes.constData(), frames.size() * 2);
    return frames;
}

}  // namespace tonnelix::test_support
