#include "app/logo.h"

#include <QImageReader>
#include <QThread>
#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "os/shared_library.h"

namespace tonnelix {

namespace {

// libswscale is opened on the first resize only: linking it (with libavutil) slows every start,
// and the shipped logo is already 500 x 400, so most starts never resize.
struct Swscale {
    decltype(&sws_getContext) get_context = nullptr;
    decltype(&sws_scale) scale = nullptr;
    decltype(&sws_freeContext) free_context = nullptr;
};

const Swscale& swscale() {
    static const Swscale loaded = [] {
        Swscale s;
        const os::SharedLibrary library("swscale", SWSCALE_SONAME_VERSION);
        if (!library.loaded()) return s;
        s.get_context = reinterpret_cast<decltype(s.get_context)>(library.symbol("sws_getContext"));
        s.scale = reinterpret_cast<decltype(s.scale)>(library.symbol("sws_scale"));
        s.free_context =
            reinterpret_cast<decltype(s.free_context)>(library.symbol("sws_freeContext"));
        if (!s.get_context || !s.scale || !s.free_context) s = Swscale{};
        return s;
    }();
    return loaded;
}

struct SwsFree {
    void operator()(SwsContext* ctx) const { swscale().free_context(ctx); }
};

}  // namespace

// Planar G, B, R, A, the layout libswscale resamples fastest (well ahead of packed RGBA).
struct Planes {
    Planes(int w, int h) : width(w), height(h), data(std::size_t(w) * h * 4) {}
    uint8_t* plane(int i) { return data.data() + std::size_t(width) * height * i; }
    int width, height;
    std::vector<uint8_t> data;
};

QImage resize_lanczos(const QImage& image, QSize size) {
    if (image.isNull() || size.isEmpty()) throw std::runtime_error("image vide");
    // At scale 1 the Lanczos kernel is 1 at the sample and 0 at every other: the image itself, in
    // the form a pixmap is made from without another conversion.
    if (image.size() == size) return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Premultiplied, so transparent edges do not bleed dark fringes into the result.
    QImage source = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QImage target(size, QImage::Format_RGBA8888_Premultiplied);
    if (source.isNull() || target.isNull()) throw std::runtime_error("mémoire insuffisante");

    if (!swscale().get_context) throw std::runtime_error("libswscale introuvable");
    std::unique_ptr<SwsContext, SwsFree> ctx(swscale().get_context(
        source.width(), source.height(), AV_PIX_FMT_GBRAP, size.width(), size.height(),
        AV_PIX_FMT_GBRAP, SWS_LANCZOS, nullptr, nullptr, nullptr));
    if (!ctx) throw std::runtime_error("redimensionnement impossible");

    constexpr int kChannelOfPlane[4] = {1, 2, 0, 3};  // G, B, R, A from R, G, B, A bytes
    Planes in(source.width(), source.height());
    for (int y = 0; y < in.height; ++y) {
        const uint8_t* row = source.constScanLine(y);
        for (int p = 0; p < 4; ++p) {
            uint8_t* out = in.plane(p) + std::size_t(y) * in.width;
            for (int x = 0; x < in.width; ++x) out[x] = row[4 * x + kChannelOfPlane[p]];
        }
    }
    Planes out(size.width(), size.height());
    const uint8_t* src_planes[4];
    uint8_t* dst_planes[4];
    int src_strides[4];
    int dst_strides[4];
    for (int p = 0; p < 4; ++p) {
        src_planes[p] = in.plane(p);
        dst_planes[p] = out.plane(p);
        src_strides[p] = in.width;
        dst_strides[p] = out.width;
    }
    int rows =
        swscale().scale(ctx.get(), src_planes, src_strides, 0, in.height, dst_planes, dst_strides);
    if (rows != out.height) throw std::runtime_error("redimensionnement impossible");
    for (int y = 0; y < out.height; ++y) {
        uint8_t* row = target.scanLine(y);
        for (int p = 0; p < 4; ++p) {
            const uint8_t* plane = out.plane(p) + std::size_t(y) * out.width;
            for (int x = 0; x < out.width; ++x) row[4 * x + kChannelOfPlane[p]] = plane[x];
        }
    }
    // Ringing may push a colour above its alpha; premultiplied data must not hold that.
    for (int y = 0; y < out.height; ++y) {
        uint8_t* row = target.scanLine(y);
        for (int x = 0; x < out.width; ++x) {
            uint8_t a = row[4 * x + 3];
            for (int c = 0; c < 3; ++c) row[4 * x + c] = std::min(row[4 * x + c], a);
        }
    }
    return target;
}

namespace {

QImage decode_logo(const QString& path) {
    // PNG first, whose decoder is the toolkit's own: a reader left to guess loads and asks every
    // image plugin (GIF, ICO, JPEG and its library) before it, on every start. A picture of
    // another kind under that name is still read, by its content.
    QImageReader png(path, "png");
    png.setAutoDetectImageFormat(false);
    QImage image = png.canRead() ? png.read() : QImage();
    if (image.isNull()) {
        QImageReader reader(path);
        image = reader.read();
        if (image.isNull()) throw std::runtime_error(reader.errorString().toStdString());
    }
    return resize_lanczos(image, kLogoSize);
}

struct Prefetch {
    QString path;
    std::future<QImage> image;
};

// Touched by the main thread only.
std::optional<Prefetch>& prefetched() {
    static std::optional<Prefetch> slot;
    return slot;
}

}  // namespace

void prefetch_logo(const QString& path) {
    // On a thread of the toolkit's own: the decoder makes objects of the toolkit's (the file it
    // reads), and a thread it did not start has that data freed at the thread's exit by
    // thread-local destructors, which mingw-w64 runs after the storage they free is gone.
    auto promise = std::make_shared<std::promise<QImage>>();
    std::future<QImage> image = promise->get_future();
    QThread* worker = QThread::create([path, promise] {
        try {
            promise->set_value(decode_logo(path));
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    prefetched().emplace(Prefetch{path, std::move(image)});
}

QImage load_logo(const QString& path) {
    std::optional<Prefetch>& slot = prefetched();
    if (!slot || slot->path != path) return decode_logo(path);
    std::future<QImage> image = std::move(slot->image);
    slot.reset();
    return image.get();  // the worker's failure, if any, is thrown here
}

}  // namespace tonnelix
