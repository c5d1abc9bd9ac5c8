#pragma once

#include <QString>

namespace tonnelix {

// Minutes and seconds of a time, "MM:SS", from its whole seconds (truncated); minutes take as many
// digits as they need beyond two. Negative or non-finite times read as 0.
QString format_time(double seconds);

// The whole seconds of a time, as the slider counts them: truncated, 0 for a negative or
// non-finite time, and never beyond what an int holds.
int whole_seconds(double seconds);

}  // namespace tonnelix
