#pragma once

#include <QProcess>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tonnelix::test_support {

// Which sound server the program plays through, and how SDL reaches it.
enum class SoundRoute {
    pulseaudio,      // a PulseAudio, through SDL's PulseAudio driver
    pipewire_pulse,  // a PipeWire with wireplumber and pipewire-pulse, through the same driver
    pipewire,        // the same PipeWire, through SDL's own PipeWire driver
};

// The route named by TONNELIX_SOUND_ROUTE ("pulseaudio", "pipewire-pulse", "pipewire"), the first
// when it is unset.
SoundRoute route_from_environment();
const char* name_of(SoundRoute route);

// A private sound server, as a desktop runs one: a null sink named "out" at 44,100 Hz stereo
// (16-bit) behind sockets in the test's folder, and recordings of the sink's monitor, which hold
// exactly what a speaker would have been given.
class SoundServer {
  public:
    // The server's files go into `folder`, which must exist; nothing starts yet.
    explicit SoundServer(std::string folder, SoundRoute route = route_from_environment());
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Starts the server and waits until it answers, with its recorder unless `recorded` is false
    // (the recorder asks the sink for short blocks, which a desktop's sink does not render);
    // false (with the reason in `error`) if not.
    bool start(bool recorded = true);
    // Ends the server at once, as a crash or a restart of the audio stack does.
    void kill();
    bool running() const;

    // What a client's PULSE_SERVER names to reach this server.
    std::string address() const { return "unix:" + pulse_socket_; }
    // Points this process's own clients (SDL among them) at the server, through the route's
    // driver and away from any other.
    void use_in_this_process() const;
    // The environment that points a client at the server.
    QProcessEnvironment environment() const;

    // Starts keeping what reaches the sink; it is returned by stop_recording.
    void start_recording();
    // The frames that reached the sink since start_recording, interleaved left and right.
    std::vector<std::int16_t> stop_recording();
    // Reads what the recorder gave until `done` holds for what was recorded since
    // start_recording, or `timeout_ms` passed; false on the timeout.
    bool record_until(const std::function<bool(const std::vector<std::int16_t>&)>& done,
                      int timeout_ms);
    // The sink's state as the server tells it ("SUSPENDED", "RUNNING", "IDLE"), or empty.
    std::string sink_state() const;

    SoundRoute route() const { return route_; }
    std::string error;

  private:
    bool start_pulseaudio();
    bool start_pipewire();
    // Starts `program` with `args` on the server's environment, kept in `processes_`.
    QProcess& launch(const QString& program, const QStringList& args);
    // True once pactl reaches the server and it has the sink, within about five seconds.
    bool wait_for_sink();
    // The monitor is read from the server's start: the null sink renders in long blocks until a
    // client asks for less, which the recorder does, so a stream that starts is neither held back
    // nor cut by the recorder's own start.
    bool start_recorder();
    // What the recorder wrote since start_recording, in whole frames.
    std::vector<std::int16_t> read_recording() const;

    std::string folder_;
    SoundRoute route_;
    std::string pulse_socket_;
    std::vector<std::unique_ptr<QProcess>> processes_;  // the server's, in their start order
    QProcess recorder_;
    // PipeWire's session manager wants a session bus: a private one, with the server.
    QProcess bus_;
    QString bus_address_;
    // The recorder writes into a file on a tmpfs, never held up by a busy disk nor by this
    // process's event loop (a pipe it does not read in time fills, and the server drops what the
    // recorder cannot take).
    std::string recording_file_;
    std::uintmax_t recording_from_ = 0;  // the recording's first byte in it
};

}  // namespace tonnelix::test_support
