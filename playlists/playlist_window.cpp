#include <QListWidget>

#include "app/tonnelix_app.h"

namespace tonnelix {

void TonnelixApp::open_playlist_from_listbox(const PlaylistSnapshot&, QListWidget*) {}

}  // namespace tonnelix
