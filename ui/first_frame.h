#pragma once

#include <functional>

class QWidget;

namespace tonnelix {

// Runs `work` on the event loop once the shown `window`'s first frame has been painted and handed
// to the display, or in the loop's next turn when it has been already, so that what the first
// frame does not show never delays it; a window not exposed within a second gets it then. Nothing
// runs if the window goes first.
void after_first_frame(QWidget* window, std::function<void()> work);

}  // namespace tonnelix
