/*
 * Presents playback to bus clients: QtDBus reads the properties, public slots and signal from the
 * meta-object, so their names and signatures are the interface a client sees. Reads are answered
 * from the MediaControls it is built on, or by constants, while the slots that act go through that
 * same object as commands. The adaptor is its child and keeps only a plain pointer back to it.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "desktop/media_controls.h"

namespace tonnelix {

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
    // A constant that matches Next() and Previous(), which do nothing.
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
    // Microseconds on the bus, seconds in the command: an Offset of 5000000 is run as seek_by 5.0.
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri);

  signals:
    void Seeked(qlonglong Position);

  private:
    MediaControls* controls_;
};

}  // namespace tonnelix
