// TonnelixApp's members for filtering the library list as the user types.

#include <QLineEdit>

#include "app/tonnelix_app.h"
#include "library/title_list_model.h"

namespace tonnelix {

void TonnelixApp::search_songs() {
    library_model->show_matching(search_entry->text());
}

}  // namespace tonnelix
