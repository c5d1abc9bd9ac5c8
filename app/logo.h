#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace tonnelix {

// Where the logo is read from, relative to the working directory.
inline const char* const kLogoPath = "image/TONNELIX.png";

// The logo's size on screen, whatever the picture's own proportions.
inline constexpr QSize kLogoSize{500, 400};

// Resizes `image` to exactly `size` with Lanczos resampling; throws std::runtime_error on failure.
QImage resize_lanczos(const QImage& image, QSize size);

// Decodes the picture at `path` and resizes it to kLogoSize; throws std::runtime_error carrying the
// failure's text. Takes the result of an earlier prefetch_logo(path) when there is one.
QImage load_logo(const QString& path);

// Starts decoding and resizing the picture at `path` on a worker thread, for the next load_logo of
// the same path to take (start-up calls it once the application object exists, while the widgets
// before the logo are built). Call from the main thread.
void prefetch_logo(const QString& path);

}  // namespace tonnelix
