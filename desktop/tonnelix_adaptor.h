#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "desktop/media_controls.h"

namespace tonnelix {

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

}  // namespace tonnelix
