#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tonnelix {

// What the sound thread drives: one output device and the one music stream it plays. Every call
// but the readings marked as such comes from the sound thread alone.
class SoundBackend {
  public:
    virtual ~SoundBackend() = default;

    // Opens the output device and lets it run (silence until a track plays); the reason when
    // there is no output.
    virtual std::optional<std::string> open() = 0;
    // Opens an output and closes it again at once, as quickly as it can be done; the reason when
    // there is no output. The device stays closed.
    virtual std::optional<std::string> probe() = 0;
    // Frees the stream, lets go of its file and closes the device; nothing when it is closed.
    virtual void close() = 0;
    // Called on the device's thread as it ends, after the last close: lets go of what the
    // backend's library keeps for that thread.
    virtual void thread_ends() {}
    // Opens the file at `path` for the next load and checks that it may be handed to the mixer
    // (see reason_not_to_play); the reason when not. The file is opened once a play: what load
    // reads, the decoder's stream and its read-ahead all go through that one open; a file that
    // look_file opened for the same path is not opened again.
    virtual std::optional<std::string> open_file(const std::string& path) = 0;
    // Opens the file at `path` for a load to come and keeps it, without reading it; the reason
    // when it is no regular file that can be opened.
    virtual std::optional<std::string> look_file(const std::string& path) = 0;
    // Loads the file open_file opened for `path` (or, that done, the stream's own file again)
    // into the stream, set to begin at `seconds`, not playing yet; the decoder's reason when it
    // refuses.
    virtual std::optional<std::string> load(const std::string& path, double seconds) = 0;
    // Starts the loaded stream where load set it, paused at once when `paused`; the reason when
    // the mixer refuses.
    virtual std::optional<std::string> play(bool paused) = 0;
    // Holds the stream still (what the device holds plays out), or lets it go on.
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Moves the stream to `seconds` from its start; the reason when refused.
    virtual std::optional<std::string> seek(double seconds) = 0;
    // Stops the stream and frees it; the device keeps running.
    virtual void unload() = 0;
    // The music's volume, 0 to 1, kept for every later open.
    virtual void set_volume(double volume) = 0;
    // The length the stream knows, in seconds, or 0.
    virtual double length() const = 0;
    // Mixes of silence a new stream must run before its first sample is sure to be heard (a
    // server rewinds a new stream's start); 0 for a driver with no server behind it.
    virtual int silent_mixes() const = 0;
    // The name of the driver in use, for a report.
    virtual std::string driver() const = 0;

    // Readings, from any thread.
    // Mixes handed to the device since it opened.
    virtual int mixes() const = 0;
    // True once the open device was found lost (the server went away).
    virtual bool lost() const = 0;
    // True once the loaded stream gave its last sample.
    virtual bool ran_out() const = 0;
    // Where the stream is in its file, in seconds, as of the last mix.
    virtual double position() const = 0;
    // Where the stream was at the last sample the server played, in seconds.
    virtual double heard() const = 0;

    // `notify` is called on the mixing thread after every mix, so that the sound thread needs no
    // polling; it must only wake that thread.
    virtual void set_notifier(std::function<void()> notify) = 0;
};

}  // namespace tonnelix
