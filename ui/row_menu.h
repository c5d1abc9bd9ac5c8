#pragma once

#include <QPoint>
#include <functional>

class QAbstractItemView;
class QMenu;
class QWidget;

namespace tonnelix {

// Where a list's row menu is asked for: the row it acts on and the screen point it is posted at.
struct RowMenuPlace {
    int row = -1;  // -1 on a list with no rows
    QPoint screen_pos;
};

// The place for a right press at `viewport_pos` of the list's viewport: the row nearest to it (the
// last row below the rows), posted at the pointer's `screen_pos`.
RowMenuPlace place_at_pointer(const QAbstractItemView* list, QPoint viewport_pos,
                              QPoint screen_pos);

// The place for the keyboard: the current row (the first when there is none), posted at that
// row's lower left corner.
RowMenuPlace place_at_current_row(const QAbstractItemView* list);

// Posts the menu that `build` returns for `place.row` at `place.screen_pos`. On a list with no rows
// (the failure's text is `empty_list`), or when `build` throws, it writes the diagnostic line
// `diagnostic` and posts nothing.
void post_row_menu(const RowMenuPlace& place, const char* diagnostic, const char* empty_list,
                   const std::function<QMenu*(int row)>& build);

// A new menu on `parent` for one posting, freed once it has closed.
QMenu* new_row_menu(QWidget* parent);

// Right presses on `list` call `show` with their place at the pointer, and the Menu key or
// Shift+F10 with the place of the current row, through the handler guard as `name`. Those
// events are consumed, so the view's selection and current row are left to `show`.
void hook_row_menu(QAbstractItemView* list, const char* name,
                   std::function<void(const RowMenuPlace&)> show);

}  // namespace tonnelix
