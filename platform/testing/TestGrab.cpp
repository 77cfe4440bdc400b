#include "platform/testing/TestGrab.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "platform/Control.h"

namespace platform::TestGrab {

uint32_t PixelAt(Control& control, int x, int y) {
    QWidget* widget = control.Widget();
    if (!widget) return 0;
    const QImage image = widget->grab().toImage();
    // The grab is in device pixels; scale the point for a high-DPI screen.
    const qreal ratio = image.devicePixelRatio();
    const QPoint at(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
    if (!image.rect().contains(at)) return 0;
    return image.pixel(at) & 0xFFFFFFu;
}

}  // namespace platform::TestGrab
