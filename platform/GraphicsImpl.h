#pragma once
// Private to platform/: the Qt side of Graphics and Picture.
//
// A Graphics draws on any QPaintDevice: a picture's QImage, a canvas's
// backing image, or a print job's QPrinter/QPdfWriter. Two ways of painting:
//  - PerOperation: every drawing call opens a QPainter on the device and
//    closes it again. Used for images, so that reading and writing their
//    pixels between calls never races a live painter.
//  - Persistent: one QPainter is begun at construction and kept until end()
//    or destruction. Used for print jobs, whose painter must span the pages.
//    Check active() after construction: a job that cannot start is reported
//    by the caller, never dropped.
//
// Geometry follows the pixel-grid convention: a coordinate names the corner
// between pixels, and a pen hangs below and to the right of the path it
// draws, so DrawLine(0, 0, 3, 0) with a one-pixel pen paints pixels 0..3 of
// row 0 and DrawRect(0, 0, 4, 3) paints the border of the 4 x 3 block of
// pixels whose top-left pixel is (0, 0). Devices are 72 pixels per inch and
// font sizes are pixel sizes, so text measured on a picture matches print.
//
// Print job example (from a print dialog):
//     QPdfWriter writer(path); writer.setResolution(72);
//     auto impl = std::make_unique<Graphics::Impl>(&writer, Graphics::Impl::Mode::Persistent);
//     if (!impl->active()) { report; }
//     impl->nextPage = [&writer] { writer.newPage(); };
//     auto g = std::make_shared<platform::Graphics>(std::move(impl));
//     ... draw, g->NextPage() ...; g->impl().end();
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <functional>
#include <memory>
#include <optional>

#include "platform/Graphics.h"
#include "platform/Picture.h"

namespace platform {

// Pixels per inch of every drawing surface.
constexpr int kDevicePixelsPerInch = 72;

// Sets a QImage's resolution to 72 pixels per inch.
void SetImageTo72Dpi(QImage& image);

struct Graphics::Impl {
    enum class Mode { PerOperation, Persistent };

    Impl(QPaintDevice* device, Mode mode);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Persistent mode: whether the painter began; always true per operation.
    bool active() const;
    // Persistent mode: ends the painter (finishing a print job). Idempotent.
    void end();

    // The surface; a canvas re-targets it when its backing image is rebuilt.
    QPaintDevice* device = nullptr;
    Mode mode = Mode::PerOperation;
    // Keeps the device's owner alive while this context exists.
    std::shared_ptr<void> keepAlive;
    // Called after each drawing operation (a canvas schedules a repaint).
    std::function<void()> changed;
    // Print jobs: ends the page and starts the next.
    std::function<void()> nextPage;
    // Size reported instead of the device's own (0 = the device's).
    int widthOverride = 0;
    int heightOverride = 0;
    // ClearRect makes pixels transparent instead of white.
    bool clearToTransparent = false;

    // Drawing state.
    uint32_t foreColor = 0x000000;
    std::string textFont = "System";
    double textSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int penWidth = 1;
    int penHeight = 1;
    bool useOldRenderer = false;

    // The font for the current text state, as drawn on this device.
    QFont currentFont() const;
    QColor currentColor() const;
    // Runs fn with a painter set up for the current state (antialiasing per
    // UseOldRenderer), then reports the change.
    void paint(const std::function<void(QPainter&)>& fn);
    // The print job's painter, or nullptr per operation.
    QPainter* persistentPainter() const { return mPersistent.get(); }

private:
    std::unique_ptr<QPainter> mPersistent;
    bool mActive = true;
};

struct Picture::Impl {
    // Shared so that a Graphics handed out by the picture keeps its image
    // alive even after the picture is gone.
    std::shared_ptr<QImage> image;
    int depth = 32;
    int scale = 1;  // stored pixels per picture pixel, each way
    bool isMask = false;
    int transparent = 0;  // 1: pure white pixels are not drawn (no mask)
    std::shared_ptr<Picture> mask;
    std::shared_ptr<platform::Graphics> graphics;
    std::shared_ptr<platform::RGBSurface> surface;

    // The image with the mask (or the Transparent setting) as alpha, ready
    // to be drawn or shown.
    QImage composed() const;
};

// A new picture over a copy of the image (RGB); for the platform's own use
// (canvas snapshots, loading). An image with a whole device pixel ratio that
// divides its size gives a picture of that scale.
std::shared_ptr<Picture> PictureFromImage(const QImage& image, int depth = 32);

}  // namespace platform
