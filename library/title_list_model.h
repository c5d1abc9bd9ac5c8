#pragma once

#include <QAbstractListModel>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tonnelix {

class SongLibrary;

// The rows of a list of titles, replaced whole; a view with uniform row heights paints it in
// constant time however many rows it holds.
class TitleListModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces every row with `titles`, in order.
    void set_titles(std::vector<QString> titles);
    // Replaces every row with every title of `songs`, in order. When the library only gained
    // rows since this model last showed it whole, the rows held are moved to make room for the
    // new ones instead of being copied again.
    void show_all(SongLibrary& songs);

    // The title shown in `row`.
    const QString& title(int row) const { return titles_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // The same index as the base class gives, without its four virtual calls: a view lays out
    // 100,000 rows by asking for each one's index.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    std::vector<QString> titles_;
    // The library's revision these rows are, when they are the whole library.
    std::optional<std::uint64_t> shown_revision_;
};

}  // namespace tonnelix
