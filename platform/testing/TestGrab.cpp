#include "platform/testing/TestGrab.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "platform/Control.h"

namespace platform::TestGrab {

namespace {

QImage rendering(Control& control) {
    QWidget* widget = control.Widget();
    return widget ? widget->grab().toImage() : QImage();
}

uint32_t pixelOf(const QImage& image, int x, int y) {
    // The grab is in device pixels; scale the point for a high-DPI screen.
    const qreal ratio = image.devicePixelRatio();
    const QPoint at(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
    if (!image.rect().contains(at)) return 0;
    return image.pixel(at) & 0xFFFFFFu;
}

// Whether the screen shows the window as it draws itself: on a real window
// system, what the screen holds where the window lies (read back from it) is
// the window's own drawing, pixel for pixel. Offscreen there is no screen
// apart from the drawing.
bool drawnOnScreen(QWidget* top) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return true;
    QScreen* screen = top->screen();
    if (!screen) return false;
    const QRect area = top->geometry();
    const QImage shown = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    QImage drawn = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    drawn.setDevicePixelRatio(shown.devicePixelRatio());
    return !shown.isNull() && shown == drawn;
}

}  // namespace

uint32_t PixelAt(Control& control, int x, int y) { return pixelOf(rendering(control), x, y); }

std::vector<uint32_t> PixelsIn(Control& control, int left, int top, int right, int bottom, int step) {
    const QImage image = rendering(control);
    std::vector<uint32_t> pixels;
    for (int y = top; y < bottom; y += step)
        for (int x = left; x < right; x += step) pixels.push_back(pixelOf(image, x, y));
    return pixels;
}

bool BusyCursorShown() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

std::string BusyWindowText() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Shown, and drawn: the window system has shown it (exposed it)
        // and its paint has been asked for.
        if (top->objectName() != QLatin1String("BusyWindow") || !top->isVisible() ||
            !top->testAttribute(Qt::WA_Mapped) || !drawnOnScreen(top))
            continue;
        if (auto* label = top->findChild<QLabel*>(QStringLiteral("BusyMessage"))) return label->text().toStdString();
    }
    return std::string();
}

std::string BusyWindowTitle() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("BusyWindow") && top->isVisible())
            return top->windowTitle().toStdString();
    return std::string();
}

}  // namespace platform::TestGrab
