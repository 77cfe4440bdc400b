/*
 * Reads and writes single pixels of a Picture's image as 0xRRGGBB values and remaps its colour
 * channels in place. Reads drop the alpha byte, while writes and Transform store opaque pixels.
 */
#include "platform/RGBSurface.h"

#include <QImage>

#include "platform/GraphicsImpl.h"
#include "platform/Picture.h"

namespace platform {

RGBSurface::RGBSurface(Picture& owner) : mImage(owner.impl().image) {}

// Pixels outside the picture read as black and ignore writes.
uint32_t RGBSurface::Pixel(int x, int y) const {
    const QImage& image = *static_cast<const QImage*>(mImage.get());
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return 0;
    // Masking with 0xFFFFFF drops the alpha byte, leaving only red, green and blue.
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] & 0xFFFFFF;
}

void RGBSurface::Pixel(int x, int y, uint32_t rgb) {
    QImage& image = *static_cast<QImage*>(mImage.get());
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
    // Alpha is forced to 0xFF so a written pixel is opaque, and any high byte in rgb is ignored.
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = 0xFF000000u | (rgb & 0xFFFFFF);
}

void RGBSurface::Transform(const std::array<uint8_t, 256>& map) {
    QImage& image = *static_cast<QImage*>(mImage.get());
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            // One 256-entry table maps all three channels, and qRgb makes the result opaque; a
            // table with map[v] = 255 - v would invert every colour.
            row[x] = qRgb(map[qRed(p)], map[qGreen(p)], map[qBlue(p)]);
        }
    }
}

}  // namespace platform
