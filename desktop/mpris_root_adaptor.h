/*
 * Answers a bus client's questions about the application with fixed values, apart from the MIME
 * types, which come from the library's audio formats, and turns its two requests into commands.
 * QtDBus finds the properties and public slots through the meta-object. The MediaControls passed
 * in is also the QObject parent, so the adaptor is deleted with it.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "desktop/media_controls.h"

namespace tonnelix {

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
    // OpenUri() accepts local file URIs alone, so another scheme listed here would be offered,
    // then refused.
    QStringList supported_uri_schemes() const { return {QStringLiteral("file")}; }
    QStringList supported_mime_types() const;

  public slots:
    void Raise();
    void Quit();

  private:
    MediaControls* controls_;
};

}  // namespace tonnelix
