// TonnelixApp's members for filtering the library list as the user types.

#include <QFrame>
#include <QLineEdit>
#include <QTimer>

#include "app/tonnelix_app.h"
#include "library/title_list_model.h"
#include "ui/event_hook.h"
#include "ui/guard.h"

namespace tonnelix {

void TonnelixApp::search_songs() {
    library_model->set_titles(songs.titles_matching(search_entry->text()));
}

void TonnelixApp::prepare_search_after_first_frame() {
    // Only a keystroke needs the lower-cased titles: in a large library making them would hold the
    // first frame back, while no one types that soon after it shows.
    EventHook::attach(
        main_frame, QEvent::Paint, "prepare_search", [this, asked = false](QEvent*) mutable {
            if (asked) return false;
            asked = true;
            QTimer::singleShot(0, root,
                               handler("prepare_search", [this] { songs.prepare_search(); }));
            return false;
        });
}

}  // namespace tonnelix
