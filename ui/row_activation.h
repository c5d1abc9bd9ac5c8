#pragma once

#include <functional>

class QAbstractItemView;

namespace tonnelix {

// Runs `action` when a row of `list` is activated, through the handler guard as `name`: a double
// click with the left button, or Return or Enter, which first select the current row as a click
// would (nothing happens without a current row).
void on_row_activated(QAbstractItemView* list, const char* name, std::function<void()> action);

}  // namespace tonnelix
