/*
 * Creates, reads, composes and writes pictures; each Impl holds a shared RGB32 QImage stored at
 * scale pixels per picture pixel, a reported depth, an optional mask picture and a transparent
 * flag. Every picture is made through makePicture, which sets 72 dpi and a device pixel ratio
 * equal to the scale. Reading an image with alpha splits it into colours and a grey mask (0 shows,
 * 255 hides); composed turns the mask or transparent white back into alpha for saving. Graphics
 * and RGBSurface are made on first request and cached.
 */
#include "platform/Picture.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>

#include "platform/FolderItem.h"
#include "platform/Graphics.h"
#include "platform/GraphicsImpl.h"
#include "platform/QtRuntime.h"
#include "platform/RGBSurface.h"

namespace platform {

namespace {

// Pictures store their pixels as 32-bit RGB whatever depth they report; the
// depth is what the caller asked for.
bool supportedDepth(int depth) {
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 24 ||
           depth == 32;
}

// Upper bound on pixels so a bad size fails cleanly instead of exhausting memory.
constexpr qint64 kMaxPixels = qint64(1) << 28;

// The image is stored at `scale` pixels per picture pixel; painting on it
// works in picture pixels (Qt scales by the device pixel ratio).
std::shared_ptr<Picture> makePicture(QImage image, int depth, bool isMask, int scale = 1) {
    auto impl = std::make_unique<Picture::Impl>();
    SetImageTo72Dpi(image);
    image.setDevicePixelRatio(scale);
    impl->image = std::make_shared<QImage>(std::move(image));
    impl->depth = depth;
    impl->isMask = isMask;
    impl->scale = scale;
    return std::make_shared<Picture>(std::move(impl));
}

std::shared_ptr<Picture> newFilled(int width, int height, int depth, QRgb fill, bool isMask, int scale = 1) {
    // Scale must be 1 to 4; a zero or negative size or an unlisted depth also gives null.
    if (width <= 0 || height <= 0 || !supportedDepth(depth) || scale < 1 || scale > 4) return nullptr;
    // A 64-bit product: 16384 by 16384 is exactly 2^28 and allowed at scale 1, but refused at
    // scale 2.
    if (qint64(width) * height * scale * scale > kMaxPixels) return nullptr;
    EnsureQtApplication();
    QImage image(width * scale, height * scale, QImage::Format_RGB32);
    if (image.isNull()) return nullptr;
    image.fill(fill);
    return makePicture(std::move(image), depth, isMask, scale);
}

// The whole device pixel ratio of an image whose size it divides, else 1.
int wholeScale(const QImage& image) {
    const double ratio = image.devicePixelRatio();
    const int scale = int(ratio);
    // Ratio 2 on a 200 by 100 image gives 2; ratio 1.5 truncates to 1 and fails the equality test;
    // ratio 2 on a 201-wide image gives 1.
    if (scale < 1 || scale != ratio || image.width() % scale != 0 || image.height() % scale != 0) return 1;
    return scale;
}

// A mask level: the grey of the mask pixel (0 shows, 255 hides).
inline int maskLevel(QRgb m) { return (qRed(m) + qGreen(m) + qBlue(m) + 1) / 3; }

}  // namespace

std::shared_ptr<Picture> PictureFromImage(const QImage& image, int depth) {
    if (image.isNull()) return nullptr;
    // Any alpha is dropped by the RGB32 conversion; the scale comes from the image's own ratio.
    return makePicture(image.convertToFormat(QImage::Format_RGB32), depth, false, wholeScale(image));
}

QImage Picture::Impl::composed() const {
    // With no mask and Transparent not 1, nothing becomes alpha and a copy of the stored image is
    // returned.
    if (!mask && transparent != 1) return *image;
    QImage out = image->convertToFormat(QImage::Format_ARGB32);
    const QImage* m = mask ? mask->impl().image.get() : nullptr;
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const QRgb* mrow = m ? reinterpret_cast<const QRgb*>(m->constScanLine(y)) : nullptr;
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = row[x];
            int alpha = 255;
            // A mask decides alone, even under Transparent 1: a mask grey of 64 gives alpha 191.
            if (mrow) {
                alpha = 255 - maskLevel(mrow[x]);
            } else if ((px & 0xFFFFFF) == 0xFFFFFF) {
                alpha = 0;
            }
            row[x] = qRgba(qRed(px), qGreen(px), qBlue(px), alpha);
        }
    }
    out.setDevicePixelRatio(image->devicePixelRatio());
    return out;
}

Picture::Picture(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}
Picture::~Picture() = default;

std::shared_ptr<Picture> Picture::NewPicture(int width, int height, int depth, int scale) {
    return newFilled(width, height, depth, qRgb(255, 255, 255), false, scale);
}

namespace {
std::shared_ptr<Picture> openAtScale(const std::string& path, int scale) {
    EnsureQtApplication();
    QImageReader reader(QString::fromStdString(path));
    QImage loaded = reader.read();
    if (loaded.isNull()) return nullptr;
    // An image the scale does not divide is refused, such as a 101-wide @2x file; OpenForScreen
    // then falls back to the plain file.
    if (loaded.width() % scale != 0 || loaded.height() % scale != 0) return nullptr;
    loaded.setDevicePixelRatio(scale);  // Qt guesses one from "@2x" in the name
    // PictureFromImage derives the scale again from the ratio set just above, which the size
    // divides.
    if (!loaded.hasAlphaChannel()) return PictureFromImage(loaded);
    // An alpha channel becomes the mask; the colours are kept as they are.
    QImage argb = loaded.convertToFormat(QImage::Format_ARGB32);
    QImage colours(argb.size(), QImage::Format_RGB32);
    QImage maskImage(argb.size(), QImage::Format_RGB32);
    bool anyHidden = false;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb* c = reinterpret_cast<QRgb*>(colours.scanLine(y));
        QRgb* m = reinterpret_cast<QRgb*>(maskImage.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Alpha 255 gives level 0 (shown), alpha 0 gives 255 (hidden), and alpha 200 gives 55.
            const int level = 255 - qAlpha(src[x]);
            anyHidden = anyHidden || level != 0;
            c[x] = qRgb(qRed(src[x]), qGreen(src[x]), qBlue(src[x]));
            m[x] = qRgb(level, level, level);
        }
    }
    auto picture = makePicture(std::move(colours), 32, false, scale);
    // Only when some pixel was not fully opaque; an alpha channel that is opaque everywhere yields
    // no mask.
    if (anyHidden) picture->impl().mask = makePicture(std::move(maskImage), 32, true, scale);
    return picture;
}
}  // namespace

std::shared_ptr<Picture> Picture::Open(const std::string& path) { return openAtScale(path, 1); }

std::shared_ptr<Picture> Picture::OpenForScreen(const std::string& path) {
    EnsureQtApplication();
    if (qGuiApp && qGuiApp->devicePixelRatio() > 1.0) {
        const QFileInfo info(QString::fromStdString(path));
        const QString dense = info.dir().filePath(info.completeBaseName() + QStringLiteral("@2x.") + info.suffix());
        if (auto picture = openAtScale(dense.toStdString(), 2)) return picture;
    }
    return Open(path);
}

// Stored pixels divided by the scale: 200 stored at scale 2 reads as 100.
int Picture::Width() const { return mImpl->image->width() / mImpl->scale; }
int Picture::Height() const { return mImpl->image->height() / mImpl->scale; }
int Picture::Depth() const { return mImpl->depth; }
int Picture::Scale() const { return mImpl->scale; }

std::shared_ptr<platform::Graphics> Picture::Graphics() {
    if (!mImpl->graphics) {
        auto impl = std::make_unique<platform::Graphics::Impl>(
            mImpl->image.get(), platform::Graphics::Impl::Mode::PerOperation);
        // Shares ownership of the image, so it stays alive as long as the drawing context does.
        impl->keepAlive = mImpl->image;
        impl->widthOverride = Width();  // picture pixels, whatever the scale
        impl->heightOverride = Height();
        mImpl->graphics = std::make_shared<platform::Graphics>(std::move(impl));
    }
    return mImpl->graphics;
}

std::shared_ptr<Picture> Picture::Mask(bool create) {
    if (mImpl->isMask) return nullptr;
    if (!mImpl->mask && create)
        mImpl->mask = newFilled(Width(), Height(), 32, qRgb(0, 0, 0), true, mImpl->scale);
    return mImpl->mask;
}

bool Picture::HasMask() const { return mImpl->mask != nullptr; }

std::shared_ptr<platform::RGBSurface> Picture::RGBSurface() {
    if (!mImpl->surface) mImpl->surface = std::make_shared<platform::RGBSurface>(*this);
    return mImpl->surface;
}

int Picture::Transparent() const { return mImpl->transparent; }
void Picture::Transparent(int value) { mImpl->transparent = value; }

bool Picture::SavePNG(const std::string& path) {
    // The mask or transparent white becomes alpha first; the result is whether the writer
    // succeeded.
    QImage out = mImpl->composed();
    QImageWriter writer(QString::fromStdString(path), "png");
    return writer.write(out);
}

std::shared_ptr<Picture> FolderItem::OpenAsPicture() const { return Picture::Open(ShellPath()); }

}  // namespace platform
