#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace tonnelix {

// The logo's size on screen, whatever the picture's own proportions.
inline constexpr QSize kLogoSize{500, 400};

// Resizes `image` to exactly `size` with Lanczos resampling; throws std::runtime_error on failure.
QImage resize_lanczos(const QImage& image, QSize size);

// Decodes the picture at `path` and resizes it to kLogoSize; throws std::runtime_error carrying the
// failure's text.
QImage load_logo(const QString& path);

}  // namespace tonnelix
