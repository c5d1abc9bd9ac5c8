/*
 * Lays rows out in batches and finds the target of a movement key from row numbers alone.
 * moveCursor computes the row, then has lay_out_all finish the pending layout so the view can
 * scroll there. Both take row 0's height as that of every row.
 */
#include "library/library_list_view.h"

#include <algorithm>

namespace tonnelix {

namespace {

// Rows laid out per turn of the loop: about half a millisecond of the view's work.
constexpr int kRowsPerBatch = 20000;

}  // namespace

LibraryListView::LibraryListView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(kRowsPerBatch);
}

void LibraryListView::lay_out_all() {
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (rows == 0) return;
    const int height = sizeHintForRow(0) + 2 * spacing();
    // With 50,000 rows of 20 pixels and no spacing, the whole list is 1,000,000 high; one batch
    // reaches 400,000, so the layout still has to be finished.
    if (height <= 0 || contentsSize().height() >= rows * height - spacing()) return;
    // Laid out whole at once: only when a key comes before the batches have caught up.
    setLayoutMode(QListView::SinglePass);
    doItemsLayout();
    // Back to batches, so the next change to the rows does not block the event loop.
    setLayoutMode(QListView::Batched);
}

QModelIndex LibraryListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (rows == 0) return {};
    const QModelIndex current = currentIndex();
    // With no current row, any movement key, even End, goes to the first.
    if (!current.isValid()) return model()->index(0, modelColumn(), rootIndex());
    const int row = current.row();
    const int height = std::max(1, sizeHintForRow(0) + spacing());
    // A 600-pixel viewport with 20-pixel rows pages by 30; the minimum of 1 keeps paging moving in
    // a tiny window.
    const int page = std::max(1, viewport()->height() / height);
    int to = row;
    switch (action) {
        case MoveUp:
        case MovePrevious:
            to = row - 1;
            break;
        case MoveDown:
        case MoveNext:
            to = row + 1;
            break;
        case MovePageUp:
            to = row - page;
            break;
        case MovePageDown:
            to = row + page;
            break;
        case MoveHome:
            to = 0;
            break;
        case MoveEnd:
            to = rows - 1;
            break;
        default:
            return QListView::moveCursor(action, modifiers);
    }
    lay_out_all();
    // Clamped, so Up on the first row and Page Down near the end stop at the edge.
    return model()->index(std::clamp(to, 0, rows - 1), modelColumn(), rootIndex());
}

}  // namespace tonnelix
