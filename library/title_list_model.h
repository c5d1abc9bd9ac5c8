#pragma once

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace tonnelix {

// The rows of a list of titles, replaced whole; a view with uniform row heights paints it in
// constant time however many rows it holds.
class TitleListModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces every row with `titles`, in order.
    void set_titles(std::vector<QString> titles);

    // The title shown in `row`.
    const QString& title(int row) const { return titles_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    std::vector<QString> titles_;
};

}  // namespace tonnelix
