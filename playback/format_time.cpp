#include "playback/format_time.h"

#include <cmath>
#include <limits>

namespace tonnelix {

int whole_seconds(double seconds) {
    if (!(seconds > 0)) return 0;  // NaN too
    if (seconds >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(seconds);
}

QString format_time(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    seconds = std::min(seconds, 1e15);  // beyond any track, and still exact as an integer
    auto whole = static_cast<long long>(seconds);
    return QStringLiteral("%1:%2")
        .arg(whole / 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace tonnelix
