#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "playback/owned_threads.h"

class QTimer;

namespace tonnelix {

class AudioOutput;
struct DeviceEvent;

// The playback state, the progress loop and every call into the audio output, with no widget:
// the player screen and the desktop's media controls both watch it.
class Player final : public QObject {
    Q_OBJECT
  public:
    enum class Status { stopped, playing, paused };
    Q_ENUM(Status)

    // Gives a track's length in seconds, or 0 when it cannot be read or `stop` is asked; called on
    // the player's own probing thread, never on the event loop.
    using LengthProbe = std::function<double(const QString& file_path, std::stop_token stop)>;

    Player(AudioOutput& audio, LengthProbe probe, QObject* parent = nullptr);
    ~Player() override;

    // Stops what plays and starts `file_path` as `title`, with a progress tick at once; its length
    // follows by `trackChanged` once probed. The file is checked and opened off the event loop: a
    // file that cannot be played then leaves the player stopped with nothing loaded, and says so
    // by `failed`. False, with `failed` sent, when the output is shut down.
    bool play(const QString& file_path, const QString& title);
    // Asks, off the event loop, whether `file_path` names a regular file that opens, leaving what
    // plays alone; `answer` gets the reason it does not, or none, on the event loop, unless the
    // player is gone by then. A play of that file next opens it no second time, and checks its
    // content then.
    void look_up(const QString& file_path, std::function<void(std::optional<QString>)> answer);
    // The pause button: pauses or resumes; with no track playing (after an end, a stop or a
    // failure), starts the last track again from its start.
    void toggle();
    // Resumes a paused track, or starts the last track again when none plays; nothing otherwise.
    void play_or_resume();
    // Pauses a playing track; nothing otherwise.
    void pause();
    // Stops the track; the player is stopped at the start of it, and `toggle` plays it again.
    void stop();
    // Moves the track to `seconds` from its start (from 0 upward); at or past its end, the track
    // ends. Throws std::runtime_error when the stream refuses, changing nothing.
    void seek_to(double seconds);
    // Sets the music's volume, from 0 to 1; false (and nothing changes) outside that range.
    bool set_volume(double volume);
    // (Re)starts the one progress loop with a tick now.
    void restart_loop();

    bool playing() const { return playing_; }
    bool paused() const { return paused_; }
    Status status() const;
    // True once a track started: it can then be played again, paused and sought.
    bool has_track() const { return loaded_; }
    // The track started last (also one that would not play), or none.
    const std::optional<QString>& file_path() const { return path_; }
    const QString& title() const { return title_; }
    // The track's length in seconds; 0 before any, after a failed start, and until it is known.
    double length() const { return length_; }
    // The stream's own position in seconds; 0 when nothing plays.
    double position() const;
    double volume() const;
    // True while a progress tick is scheduled.
    bool loop_running() const;
    // True while a length probe has not answered yet (a stopped one answers 0).
    bool probing() const { return probes_waited_ > 0; }

  signals:
    // Any change of the playing or paused flags (the status itself may be the same).
    void statusChanged(tonnelix::Player::Status status);
    // A track was started, or failed to start: title, path and length are the new ones.
    void trackChanged();
    // A progress tick while the track plays, at `seconds` from its start.
    void progressed(double seconds);
    // The track was moved to `seconds` from its start.
    void seeked(double seconds);
    // The track ended, by itself or by a stop: the player waits at its start.
    void ended();
    // The file could not be played, for the decoder's `reason`.
    void failed(const QString& file_path, const QString& reason);
    // The sound output went away while a track played or was paused: the player is paused where
    // the track was, and the next play opens the output again.
    void outputLost(const QString& reason);
    // A track could not start (or resume) because the output cannot be opened; nothing changed.
    void outputUnavailable(const QString& reason);
    void volumeChanged(double volume);

  private:
    void tick();
    // Ends the track; `drain` lets the stream's last samples reach the speaker first.
    void finish(bool drain);
    // Starts `file_path` at `start_seconds`; false, with its signal sent, when the file must not
    // be played: it becomes the track (`title` shown, nothing loaded).
    bool start_stream(const QString& file_path, const QString& title, double start_seconds);
    // What the sound thread said about the current track: refused, no output, ended, lost.
    void take(const DeviceEvent& event);
    // The file will not play: the player stops with nothing loaded, and says so.
    void refuse(const QString& reason);
    // Probes the file's length off the event loop; take_length gets it.
    void probe_length(const QString& file_path);
    void take_length(const QString& file_path, double seconds);
    void set_flags(bool playing, bool paused);

    AudioOutput& audio_;
    LengthProbe probe_;
    // Where the probing thread's answers go: emptied by the destructor, under its lock, so that a
    // probe left behind at a close posts nothing.
    struct Mailbox;
    std::shared_ptr<Mailbox> mailbox_;
    QTimer* timer_;                    // single-shot: each tick schedules the next
    std::optional<double> resume_at_;  // the output was lost (or missing) with the track here
    std::uint64_t stream_ = 0;         // the number of the track's last start
    double started_from_ = 0;          // where that start, or the last resume, went from
    bool playing_ = false;
    bool paused_ = false;
    bool loaded_ = false;
    double length_ = 0;
    std::optional<QString> path_;
    QString title_;
    // One thread: an MP3's probe reads all of it, and one stuck on a dead disk holds no other.
    // Last, so that it goes first.
    int probes_waited_ = 0;
    OwnedThreads probes_{1};
};

}  // namespace tonnelix
