#include "library/title_list_model.h"

namespace tonnelix {

void TitleListModel::set_titles(std::vector<QString> titles) {
    beginResetModel();
    titles_ = std::move(titles);
    endResetModel();
}

int TitleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant TitleListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    if (index.row() < 0 || index.row() >= rowCount()) return {};
    return titles_[static_cast<std::size_t>(index.row())];
}

}  // namespace tonnelix
