#include <QLineEdit>

#include "app/tonnelix_app.h"
#include "library/title_list_model.h"
#include "library/titles.h"

namespace tonnelix {

void TonnelixApp::search_songs() {
    library_model->set_titles(songs.titles_matching(lower_case(search_entry->text())));
}

}  // namespace tonnelix
