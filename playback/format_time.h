#pragma once

#include <QString>

namespace tonnelix {

// Minutes and seconds of a time, "MM:SS", from its whole seconds (truncated); minutes take as many
// digits as they need beyond two. Negative or non-finite times read as 0.
QString format_time(double seconds);

}  // namespace tonnelix
