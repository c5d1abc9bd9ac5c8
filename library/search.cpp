#include <QLineEdit>

#include "app/tonnelix_app.h"
#include "library/title_list_model.h"
#include "library/titles.h"

namespace tonnelix {

void TonnelixApp::search_songs() {
    const QString query = lower_case(search_entry->text());
    const std::vector<QString>& titles = songs.titles();
    std::vector<int> rows = matching_rows(songs.lowered_titles(), query);
    std::vector<QString> shown;
    shown.reserve(rows.size());
    for (int row : rows) shown.push_back(titles[static_cast<std::size_t>(row)]);
    library_model->set_titles(std::move(shown));
}

}  // namespace tonnelix
