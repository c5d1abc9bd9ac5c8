#pragma once

#include <QListView>

namespace tonnelix {

// The library list: its rows, all of one height, are laid out a batch per turn of the event loop,
// so that a change to a million rows never holds a frame back, and the keys move the current row
// by arithmetic, which needs no row laid out.
class LibraryListView final : public QListView {
    Q_OBJECT
  public:
    explicit LibraryListView(QWidget* parent = nullptr);

    // Lays out every row now, when the batches have not caught up yet.
    void lay_out_all();

    // The size the list asks of its layout when there is room; it may be given less or more.
    void set_preferred_size(QSize size) {
        preferred_ = size;
        updateGeometry();
    }
    QSize sizeHint() const override {
        return preferred_.isValid() ? preferred_ : QListView::sizeHint();
    }

  protected:
    // The row that Up, Down, Page Up, Page Down, Home and End lead to; the layout is finished
    // first, so the view can then scroll to that row.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

  private:
    QSize preferred_;
};

}  // namespace tonnelix
