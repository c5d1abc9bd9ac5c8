#include "library/title_list_model.h"

#include "library/insert_rows.h"
#include "library/song_library.h"

namespace tonnelix {

void TitleListModel::set_titles(std::vector<QString> titles) {
    beginResetModel();
    titles_ = std::move(titles);
    shown_revision_.reset();
    endResetModel();
}

void TitleListModel::show_all(SongLibrary& songs) {
    const std::vector<QString>& all = songs.titles();
    const std::vector<std::size_t>* added =
        shown_revision_ ? songs.rows_added_after(*shown_revision_) : nullptr;
    beginResetModel();
    if (added) {
        insert_rows(titles_, *added, [&](std::size_t j) { return all[(*added)[j]]; });
    } else if (shown_revision_ != songs.revision()) {
        if (titles_.capacity() < all.size()) {
            titles_.clear();
            reserve_with_room(titles_, all.size());
        }
        titles_.assign(all.begin(), all.end());
    }
    shown_revision_ = songs.revision();
    endResetModel();
}

int TitleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QModelIndex TitleListModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || column != 0 || row < 0 || std::size_t(row) >= titles_.size()) return {};
    return createIndex(row, column);
}

QVariant TitleListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    if (index.row() < 0 || index.row() >= rowCount()) return {};
    return titles_[static_cast<std::size_t>(index.row())];
}

}  // namespace tonnelix
