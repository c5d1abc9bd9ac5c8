#pragma once

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <vector>

namespace tonnelix {

class SongLibrary;
class SongPresence;

// The rows of the library list: every title of the library, or those a query finds. It holds no
// title: a row's text is made from the library's when the view asks for it, so showing a million
// rows costs nothing more than showing ten, and a view with uniform row heights paints it in
// constant time.
class TitleListModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    // Rows of `songs`, which it follows while it changes (its rows_changed): none until shown.
    explicit TitleListModel(SongLibrary& songs, QObject* parent = nullptr);

    // Shows every title of the library, in order.
    void show_all();
    // Shows the titles whose lower-cased form contains the lower-cased `query`.
    void show_matching(const QString& query);
    // False while the library is still being read: more rows may come.
    bool complete() const;

    // The title shown in `row`.
    QString title(int row) const;

    // Marks the rows whose songs `presence` knows to have lost their files (none: no marks):
    // greyed, in italics, and described to a screen reader as "Fichier introuvable : " and the
    // path.
    void show_marks_of(SongPresence* presence);

    int rowCount(const QModelIndex& parent = {}) const override;
    // The same index as the base class gives, without its four virtual calls: a view lays out
    // a million rows by asking for each one's index.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    // Rows from library row `from` on are new and are added to what is shown (a query's matches
    // among them); from 0, what is shown is made again.
    void library_rows_changed(std::size_t from);
    std::size_t library_row(int row) const;
    void fill();

    SongLibrary& songs_;
    QPointer<SongPresence> presence_;
    bool shown_ = false;               // a show_ call made the rows
    std::optional<QString> query_;     // none: every title
    std::vector<std::uint32_t> rows_;  // with a query: the library rows shown
    int count_ = 0;                    // rows shown
    std::size_t covered_ = 0;          // library rows looked at
    QElapsedTimer inserted_;           // since rows were last added to what is shown, or made
    QTimer catch_up_;                  // adds the rows put off while the library is read
};

}  // namespace tonnelix
