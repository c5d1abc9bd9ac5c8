#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QDBusConnection;

namespace tonnelix {

class Player;

// What the desktop's media controls ask of the rest of the program.
struct MediaCommands {
    std::function<void()> quit;   // as the window manager's close request
    std::function<void()> raise;  // shows and raises the main window
    // Plays a local audio file that exists and has a known ending, without adding it anywhere.
    std::function<void(const QString& file_path)> open_file;
    // What `tonnelix ARGUMENT` asks of the program already running: plays the file it names as
    // open_file does, or shows the error box.
    std::function<void(const QString& argument)> open_argument;
    // True while the program runs a handler with a loop of its own (a box, an import, a drop):
    // a bus call that could start a track, and so open a box, is refused then, never run inside.
    std::function<bool()> busy;
};

// Hands `argument` (an absolute path or a URI) to the Tonnelix that holds the media controls'
// name on the session bus, then raises its window. False, having done nothing, when none runs or
// it does not answer.
bool hand_to_running_tonnelix(const QString& argument);

// The player as the desktop sees it on the session bus (MPRIS2): media keys, the panel's sound
// menu, the lock screen. A view of the Player, like the player screen.
// The bus call being answered is known here, not on the adaptors: QtDBus sets the call's context
// on the object an adaptor belongs to.
class MediaControls final : public QObject, protected QDBusContext {
    Q_OBJECT
  public:
    MediaControls(Player& player, MediaCommands commands, QObject* parent = nullptr);

    // Puts the controls on `bus` under org.mpris.MediaPlayer2.tonnelix, or under
    // ….tonnelix.instance<pid> when another player holds that name; returns the name taken.
    // Throws std::runtime_error with the bus's text when it cannot.
    QString register_on(const QDBusConnection& bus);

    // The track's object path: its own for each file, NoTrack without one.
    QDBusObjectPath track_id() const;
    QVariantMap metadata() const;
    QString playback_status() const;

    // Answers the bus call under way with an InvalidArgs error carrying `text`.
    void refuse_call(const QString& text);
    // True, having answered the call under way with the error "occupé", while the program is
    // busy (see MediaCommands::busy).
    bool refused_while_busy();

    Player& player;
    const MediaCommands commands;

  private:
    // Sends PropertiesChanged for every published property whose value moved.
    void publish();
    QVariantMap published() const;

    QString connection_name_;  // the bus it is registered on; empty until then
    QVariantMap last_sent_;
};

// org.mpris.MediaPlayer2: who the player is, and Raise and Quit.
class MprisRootAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ can_quit)
    Q_PROPERTY(bool CanRaise READ can_raise)
    Q_PROPERTY(bool HasTrackList READ has_track_list)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktop_entry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supported_uri_schemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supported_mime_types)
  public:
    explicit MprisRootAdaptor(MediaControls* controls);
    bool can_quit() const { return true; }
    bool can_raise() const { return true; }
    bool has_track_list() const { return false; }
    QString identity() const { return QStringLiteral("Tonnelix"); }
    QString desktop_entry() const { return QStringLiteral("tonnelix"); }
    QStringList supported_uri_schemes() const { return {QStringLiteral("file")}; }
    QStringList supported_mime_types() const;

  public slots:
    void Raise();
    void Quit();

  private:
    MediaControls* controls_;
};

// org.tonnelix.Tonnelix: what a second `tonnelix ARGUMENT` hands to the one already running.
class TonnelixAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tonnelix.Tonnelix")
  public:
    explicit TonnelixAdaptor(MediaControls* controls);

  public slots:
    // Plays the file `argument` names, or shows the error box, once the call has its reply.
    void Open(const QString& argument);

  private:
    MediaControls* controls_;
};

// org.mpris.MediaPlayer2.Player: the playback state and its controls.
class MprisPlayerAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playback_status)
    Q_PROPERTY(double Rate READ rate WRITE set_rate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE set_volume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanPlay READ loaded)
    Q_PROPERTY(bool CanPause READ loaded)
    Q_PROPERTY(bool CanSeek READ loaded)
    Q_PROPERTY(bool CanControl READ yes)
  public:
    explicit MprisPlayerAdaptor(MediaControls* controls);
    QString playback_status() const { return controls_->playback_status(); }
    double rate() const { return 1.0; }
    void set_rate(double) {}  // one rate only
    QVariantMap metadata() const { return controls_->metadata(); }
    double volume() const;
    void set_volume(double volume);
    qlonglong position() const;
    bool no() const { return false; }
    bool yes() const { return true; }
    bool loaded() const;

  public slots:
    void Next() {}
    void Previous() {}
    void PlayPause();
    void Play();
    void Pause();
    void Stop();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri);

  signals:
    void Seeked(qlonglong Position);

  private:
    MediaControls* controls_;
};

}  // namespace tonnelix
