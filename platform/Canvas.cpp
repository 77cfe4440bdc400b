#include "platform/Canvas.h"

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "platform/Application.h"
#include "platform/Graphics.h"
#include "platform/GraphicsImpl.h"
#include "platform/Picture.h"
#include "platform/Window.h"

namespace platform {

namespace {

bool gContextualClick = false;

}  // namespace

bool IsContextualClick() { return gContextualClick; }

// The widget: shows the erase colour, the backdrop and the backing image,
// after the Paint event has had its turn to draw into the backing image.
class CanvasWidget : public QWidget {
public:
    explicit CanvasWidget(Canvas::Impl* impl) : mImpl(impl) {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }
    void setImpl(Canvas::Impl* impl) { mImpl = impl; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Canvas::Impl* mImpl;
};

struct Canvas::Impl : public QObject {
    Canvas* owner = nullptr;
    QPointer<CanvasWidget> widget;
    QImage backing;
    QSize logicalSize;
    std::shared_ptr<platform::Graphics> graphics;
    bool painting = false;       // inside the widget's paint event
    bool contextTracking = false;  // a right-button press taken by MouseDown
    bool closed = false;
    QPointer<QWidget> watchedTop;

    // The backing image always matches the widget's size, in the screen's
    // device pixels: drawing in control coordinates lands on every device
    // pixel (Qt scales the painter by the ratio), so text and lines are as
    // sharp as Qt's own widgets at any screen scale. What was drawn stays
    // where it was when the size or the ratio changes.
    void ensureBacking() {
        const QSize size = widget ? widget->size().expandedTo(QSize(1, 1)) : QSize(1, 1);
        const double ratio = widget ? widget->devicePixelRatioF() : 1.0;
        if (!backing.isNull() && logicalSize == size && backing.devicePixelRatio() == ratio) return;
        QImage next(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
                    QImage::Format_ARGB32_Premultiplied);
        next.fill(Qt::transparent);
        SetImageTo72Dpi(next);
        next.setDevicePixelRatio(ratio);
        if (!backing.isNull()) {
            QPainter p(&next);
            p.drawImage(0, 0, backing);
        }
        backing = std::move(next);
        logicalSize = size;
        if (graphics) setTarget(graphics->impl());
    }

    // The context draws on the backing image and measures in control pixels.
    void setTarget(platform::Graphics::Impl& impl) {
        impl.device = &backing;
        impl.widthOverride = logicalSize.width();
        impl.heightOverride = logicalSize.height();
    }

    void changed() {
        if (!painting && widget) widget->update();
    }

    // Watches the window's top-level widget to learn when the window closes.
    void watchTop() {
        QWidget* top = widget ? widget->window() : nullptr;
        if (top == watchedTop.data()) return;
        if (watchedTop) watchedTop->removeEventFilter(this);
        watchedTop = top;
        if (top && top != widget) top->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == watchedTop.data() && event->type() == QEvent::Hide && !closed) {
            platform::Window* window = owner->Window();
            if (window && window->IsClosed()) {
                closed = true;
                Canvas* c = owner;
                Dispatch([c] { c->Event_Close(); });
            }
        }
        return false;
    }
};

void CanvasWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!mImpl) return;
    Canvas* owner = mImpl->owner;
    if (owner->EraseBackground()) p.fillRect(rect(), palette().window());
    // A backdrop whose scale is not the screen's (a double-size picture at
    // 1.5) is resampled smoothly, as Graphics draws pictures, not by
    // dropping rows and columns; at a matching scale it lands pixel for pixel.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (auto backdrop = owner->Backdrop()) p.drawImage(0, 0, backdrop->impl().composed());
    mImpl->ensureBacking();
    auto g = owner->Graphics();
    mImpl->painting = true;
    Dispatch([&] { owner->Event_Paint(*g); });
    mImpl->painting = false;
    p.drawImage(0, 0, mImpl->backing);
}

void CanvasWidget::resizeEvent(QResizeEvent*) {
    if (mImpl) mImpl->ensureBacking();
}

Canvas::Canvas() : Control(new CanvasWidget(nullptr)), mImpl(std::make_unique<Impl>()) {
    mImpl->owner = this;
    auto* widget = static_cast<CanvasWidget*>(Widget());
    widget->setImpl(mImpl.get());
    mImpl->widget = widget;
}

Canvas::~Canvas() {
    if (mImpl->widget) mImpl->widget->setImpl(nullptr);
    if (mImpl->watchedTop) mImpl->watchedTop->removeEventFilter(mImpl.get());
}

std::shared_ptr<platform::Graphics> Canvas::Graphics() {
    mImpl->ensureBacking();
    if (!mImpl->graphics) {
        auto impl = std::make_unique<platform::Graphics::Impl>(
            &mImpl->backing, platform::Graphics::Impl::Mode::PerOperation);
        impl->clearToTransparent = true;
        mImpl->setTarget(*impl);
        Impl* self = mImpl.get();
        impl->changed = [self] { self->changed(); };
        mImpl->graphics = std::make_shared<platform::Graphics>(std::move(impl));
    }
    return mImpl->graphics;
}

void Canvas::Backdrop(const std::shared_ptr<Picture>& picture) {
    mBackdrop = picture;
    Invalidate();
}

void Canvas::EraseBackground(bool on) {
    mEraseBackground = on;
    Invalidate();
}

bool Canvas::Active() const { return Widget() && Widget()->isActiveWindow(); }

void Canvas::Refresh() {
    if (Widget()) Widget()->repaint();
}

void Canvas::Invalidate() {
    if (Widget()) Widget()->update();
}

std::shared_ptr<Picture> Canvas::Snapshot() {
    QWidget* w = Widget();
    if (!w) return nullptr;
    // At the screen's scale, rounded up to whole device pixels per pixel.
    const int scale = std::max(1, int(std::ceil(w->devicePixelRatioF())));
    QImage image(w->size().expandedTo(QSize(1, 1)) * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    w->render(&image);
    return PictureFromImage(image);
}

void Canvas::Event_Paint(platform::Graphics& g) {
    if (Paint) Paint(g);
}
void Canvas::Event_MouseMove(int x, int y) {
    if (MouseMove) MouseMove(x, y);
}
void Canvas::Event_MouseEnter() {
    if (MouseEnter) MouseEnter();
}
void Canvas::Event_MouseExit() {
    if (MouseExit) MouseExit();
}
void Canvas::Event_Close() {
    if (Close) Close();
}

bool Canvas::WidgetEvent(QObject* watched, QEvent* event) {
    if (watched != Widget()) return false;
    switch (event->type()) {
        case QEvent::ParentChange:
            mImpl->watchTop();
            return false;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            // What the canvas draws may depend on Active() (a toolbar greys
            // its items in an inactive window): draw again.
            Invalidate();
            return false;
        case QEvent::Enter:
            Dispatch([this] { Event_MouseEnter(); });
            return false;
        case QEvent::Leave:
            Dispatch([this] { Event_MouseExit(); });
            return false;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            gContextualClick = mouse->button() == Qt::RightButton;
            if (!gContextualClick) return false;  // the base takes left presses
            const QPoint p = mouse->position().toPoint();
            mImpl->contextTracking = DispatchValue(false, [&] { return Event_MouseDown(p.x(), p.y()); });
            gContextualClick = false;
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint p = mouse->position().toPoint();
            if (mImpl->contextTracking) {
                Dispatch([&] { Event_MouseDrag(p.x(), p.y()); });
                return true;
            }
            if (mouse->buttons() == Qt::NoButton)
                Dispatch([&] { Event_MouseMove(p.x(), p.y()); });
            return false;
        }
        case QEvent::MouseButtonRelease: {
            if (!mImpl->contextTracking) return false;
            mImpl->contextTracking = false;
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            Dispatch([&] { Event_MouseUp(p.x(), p.y()); });
            return true;
        }
        default:
            return false;
    }
}

}  // namespace platform
