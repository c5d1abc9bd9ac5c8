#include "app/logo.h"

#include <QImageReader>
#include <memory>
#include <stdexcept>

extern "C" {
#include <libswscale/swscale.h>
}

namespace tonnelix {

namespace {

struct SwsFree {
    void operator()(SwsContext* ctx) const { sws_freeContext(ctx); }
};

}  // namespace

QImage resize_lanczos(const QImage& image, QSize size) {
    if (image.isNull() || size.isEmpty()) throw std::runtime_error("image vide");
    // Premultiplied, so transparent edges do not bleed dark fringes into the result.
    QImage source = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QImage target(size, QImage::Format_RGBA8888_Premultiplied);
    if (source.isNull() || target.isNull()) throw std::runtime_error("mémoire insuffisante");

    std::unique_ptr<SwsContext, SwsFree> ctx(
        sws_getContext(source.width(), source.height(), AV_PIX_FMT_RGBA, size.width(),
                       size.height(), AV_PIX_FMT_RGBA, SWS_LANCZOS, nullptr, nullptr, nullptr));
    if (!ctx) throw std::runtime_error("redimensionnement impossible");

    const uint8_t* const src_planes[] = {source.constBits()};
    const int src_strides[] = {static_cast<int>(source.bytesPerLine())};
    uint8_t* const dst_planes[] = {target.bits()};
    const int dst_strides[] = {static_cast<int>(target.bytesPerLine())};
    int rows =
        sws_scale(ctx.get(), src_planes, src_strides, 0, source.height(), dst_planes, dst_strides);
    if (rows != size.height()) throw std::runtime_error("redimensionnement impossible");
    return target;
}

QImage load_logo(const QString& path) {
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) {
        throw std::runtime_error(reader.errorString().toStdString());
    }
    return resize_lanczos(image, kLogoSize);
}

}  // namespace tonnelix
