#pragma once

#include <QProcess>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace tonnelix::test_support {

// A private PulseAudio, as a desktop runs one: a null sink at 44,100 Hz stereo (16-bit) behind a
// native socket in the test's folder, and recordings of the sink's monitor, which hold exactly
// what a speaker would have been given.
class SoundServer {
  public:
    // The server's files go into `folder`, which must exist; nothing starts yet.
    explicit SoundServer(std::string folder);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Starts the server and waits until it answers, with its recorder unless `recorded` is false
    // (the recorder asks the sink for short blocks, which a desktop's sink does not render);
    // false (with the reason in `error`) if not.
    bool start(bool recorded = true);
    // Ends the server at once, as a crash or a restart of the audio stack does.
    void kill();
    bool running() const { return server_.state() != QProcess::NotRunning; }

    // What a client's PULSE_SERVER names to reach this server.
    std::string address() const { return "unix:" + socket_; }
    // Points this process's own clients (SDL among them) at the server, away from any other driver.
    void use_in_this_process() const;

    // Starts keeping what reaches the sink; it is returned by stop_recording.
    void start_recording();
    // The frames that reached the sink since start_recording, interleaved left and right.
    std::vector<std::int16_t> stop_recording();

    std::string error;

  private:
    // The monitor is read from the server's start: the null sink renders in blocks of two
    // seconds until a client asks for less, which the recorder does, so a stream that starts is
    // neither held back nor cut by the recorder's own start.
    bool start_recorder();

    std::string folder_;
    std::string socket_;
    QProcess server_;
    QProcess recorder_;
};

}  // namespace tonnelix::test_support
