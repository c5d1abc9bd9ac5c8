#pragma once

#include <QString>
#include <random>

namespace tonnelix {

// The colour as "#rrggbb" in lower-case hexadecimal, red first.
QString colour_text(int red, int green, int blue);

// A colour whose three channels are drawn independently and uniformly from 128 to 255.
QString random_title_colour(std::mt19937& rng);

}  // namespace tonnelix
