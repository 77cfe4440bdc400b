#include "platform/Graphics.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Exceptions.h"
#include "platform/GraphicsImpl.h"
#include "platform/ArcShape.h"
#include "platform/RectShape.h"
#include "platform/QtRuntime.h"
#include "platform/TextDirection.h"

namespace platform {

namespace {

// Default text sizes (pixels) for a TextSize of 0.
constexpr int kSystemTextSize = 13;
constexpr int kSmallSystemTextSize = 11;

QString toQ(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Splits text into its paragraphs at CR LF, CR or LF.
QStringList paragraphs(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// One line that DrawString draws, and the direction it runs in.
struct TextLine {
    QString text;
    Qt::LayoutDirection direction;
};

// The lines that DrawString draws and StringHeight counts. Each paragraph
// runs in its own direction (TextDirectionOf); a wrapped paragraph's lines
// all run in the paragraph's direction, whatever letter each begins with.
// Condensed text is shortened at its logical end, so the mark lands after
// the last letter kept as the text reads: at the left of a right-to-left
// line.
QList<TextLine> layoutLines(const QString& text, const QFont& font, QPaintDevice* device,
                            double wrapWidth, bool condense) {
    const QStringList paras = paragraphs(text);
    QList<TextLine> lines;
    if (wrapWidth <= 0) {
        for (const QString& para : paras) lines.append({para, TextDirectionOf(para)});
        return lines;
    }
    if (condense) {
        QString one = paras.join(QLatin1Char(' '));
        QFontMetricsF fm(font, device);
        return {{fm.elidedText(one, Qt::ElideRight, wrapWidth), TextDirectionOf(one)}};
    }
    for (const QString& para : paras) {
        const Qt::LayoutDirection direction = TextDirectionOf(para);
        if (para.isEmpty()) {
            lines.append({QString(), direction});
            continue;
        }
        QTextLayout layout(para, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(direction);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(wrapWidth);
            lines.append({para.mid(line.textStart(), line.textLength()).trimmed(), direction});
        }
        layout.endLayout();
    }
    return lines;
}

// Convex hull (counter-clockwise) of a small point set.
QPolygonF convexHull(std::vector<QPointF> pts) {
    std::sort(pts.begin(), pts.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3) return QPolygonF(QList<QPointF>(pts.begin(), pts.end()));
    auto cross = [](const QPointF& o, const QPointF& a, const QPointF& b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    std::vector<QPointF> hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
        hull[k++] = pts[i - 1];
    }
    hull.resize(k - 1);
    return QPolygonF(QList<QPointF>(hull.begin(), hull.end()));
}

// Positions and sizes this far beyond any device are cut back before the
// pixel arithmetic here (and Qt's integer rectangles) could overflow: a
// drawing wrapper's offsets wrap at the 32-bit limits, so such values arrive.
constexpr int64_t kCoordLimit = int64_t(1) << 20;

int64_t limited(int64_t v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }
bool beyondLimit(int64_t v) { return v < -kCoordLimit || v > kCoordLimit; }

// The rectangle (x, y, width, height) with its edges cut to the limits;
// false when nothing of it is left. Within the limits it is unchanged.
bool limitedRect(int x, int y, int width, int height, QRect& out) {
    if (width <= 0 || height <= 0) return false;
    const int64_t left = limited(x), top = limited(y);
    const int64_t right = limited(int64_t(x) + width), bottom = limited(int64_t(y) + height);
    if (right <= left || bottom <= top) return false;
    out = QRect(int(left), int(top), int(right - left), int(bottom - top));
    return true;
}

// Cuts the segment to the box (Liang-Barsky); false when it misses the box.
bool clipSegment(double& x1, double& y1, double& x2, double& y2, double left, double top,
                 double right, double bottom) {
    const double dx = x2 - x1, dy = y2 - y1;
    double t0 = 0, t1 = 1;
    auto edge = [&](double p, double q) {  // keeps the t with p * t <= q
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!edge(-dx, x1 - left) || !edge(dx, right - x1) || !edge(-dy, y1 - top) ||
        !edge(dy, bottom - y1))
        return false;
    const double sx = x1, sy = y1;
    x1 = sx + t0 * dx;
    y1 = sy + t0 * dy;
    x2 = sx + t1 * dx;
    y2 = sy + t1 * dy;
    return true;
}

// Fills a rectangle of whole pixels, aliased. On a screen of a fractional
// scale (1.5) Qt then rounds its edges to device pixel edges, so rectangles
// side by side (a background painted as one-pixel lines) share no device
// row, and an opaque fill hides all that was below it. Antialiased, a
// one-pixel line there covers a device row and a half, and the row it
// half covers keeps a part of what was drawn before: drawn again and again
// over a see-through picture, that part builds up into stripes. At whole
// scales both ways fill the same device pixels.
void fillPixels(QPainter& p, const QRect& r, const QColor& color) {
    const bool antialiased = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(r, color);
    p.setRenderHint(QPainter::Antialiasing, antialiased);
}

// The pixels a pen of pw x ph covers when dragged from (x1, y1) to (x2, y2):
// the pen's rectangle hangs below and to the right of the path.
void strokeSegment(QPainter& p, const QColor& color, int x1, int y1, int x2, int y2, int pw,
                   int ph) {
    if (pw <= 0 || ph <= 0) return;
    pw = int(limited(pw));
    ph = int(limited(ph));
    if (beyondLimit(x1) || beyondLimit(y1) || beyondLimit(x2) || beyondLimit(y2)) {
        // Only the part that can touch the device is walked and drawn.
        const double margin = 2.0 + std::max(pw, ph);
        const double width = p.device() ? p.device()->width() : 0;
        const double height = p.device() ? p.device()->height() : 0;
        double ax = x1, ay = y1, bx = x2, by = y2;
        if (!clipSegment(ax, ay, bx, by, -margin, -margin, width + margin, height + margin)) return;
        x1 = int(std::lround(ax));
        y1 = int(std::lround(ay));
        x2 = int(std::lround(bx));
        y2 = int(std::lround(by));
    }
    if (y1 == y2 || x1 == x2) {
        // Axis-aligned: an exact pixel rectangle.
        const int left = std::min(x1, x2), top = std::min(y1, y2);
        fillPixels(p, QRect(left, top, std::abs(x2 - x1) + pw, std::abs(y2 - y1) + ph), color);
        return;
    }
    if (!p.testRenderHint(QPainter::Antialiasing)) {
        // Crisp: stamp the pen at each pixel of the Bresenham line.
        int x = x1, y = y1;
        const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
        const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            fillPixels(p, QRect(x, y, pw, ph), color);
            if (x == x2 && y == y2) break;
            const int e2 = 2 * err;
            if (e2 >= dy) { err += dy; x += sx; }
            if (e2 <= dx) { err += dx; y += sy; }
        }
        return;
    }
    std::vector<QPointF> corners;
    for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
        corners.emplace_back(x, y);
        corners.emplace_back(x + pw, y);
        corners.emplace_back(x, y + ph);
        corners.emplace_back(x + pw, y + ph);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(convexHull(std::move(corners)));
}

// Points of the platform's polygon convention (element 0 skipped).
QPolygonF polygonPoints(const std::vector<int>& points) {
    QPolygonF poly;
    for (size_t i = 1; i + 1 < points.size(); i += 2) poly << QPointF(points[i], points[i + 1]);
    return poly;
}

}  // namespace

void SetImageTo72Dpi(QImage& image) {
    const int dpm = qRound(kDevicePixelsPerInch / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
}

// ---- Impl ----

Graphics::Impl::Impl(QPaintDevice* device_, Mode mode_) : device(device_), mode(mode_) {
    EnsureQtApplication();
    if (mode == Mode::Persistent) {
        mPersistent = std::make_unique<QPainter>();
        mActive = device && mPersistent->begin(device);
        if (!mActive) mPersistent.reset();
    }
}

Graphics::Impl::~Impl() { end(); }

bool Graphics::Impl::active() const { return mActive; }

void Graphics::Impl::end() {
    if (mPersistent) {
        if (mPersistent->isActive()) mPersistent->end();
        mPersistent.reset();
        mActive = false;
    }
}

QFont Graphics::Impl::currentFont() const {
    QFont font = QApplication::font();
    int defaultSize = kSystemTextSize;
    if (textFont == "SmallSystem") {
        defaultSize = kSmallSystemTextSize;
    } else if (!textFont.empty() && textFont != "System") {
        font.setFamily(toQ(textFont));
    }
    const double size = textSize > 0 ? textSize : defaultSize;
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    // Unhinted outlines measure the same on every device.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QColor Graphics::Impl::currentColor() const {
    return QColor(int((foreColor >> 16) & 0xFF), int((foreColor >> 8) & 0xFF),
                  int(foreColor & 0xFF));
}

void Graphics::Impl::paint(const std::function<void(QPainter&)>& fn) {
    if (!device) return;
    auto setup = [this](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, !useOldRenderer);
        p.setRenderHint(QPainter::SmoothPixmapTransform, !useOldRenderer);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        // DrawString gives each line of text its own direction.
        p.setLayoutDirection(Qt::LeftToRight);
        p.setFont(currentFont());
        p.setPen(currentColor());
        p.setBrush(Qt::NoBrush);
    };
    if (mode == Mode::Persistent) {
        if (!mPersistent || !mPersistent->isActive()) return;
        mPersistent->save();
        setup(*mPersistent);
        fn(*mPersistent);
        mPersistent->restore();
    } else {
        QPainter p;
        if (!p.begin(device)) return;
        setup(p);
        fn(p);
        p.end();
    }
    if (changed) changed();
}

// ---- Graphics ----

Graphics::Graphics(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {
    if (!mImpl) throw NilObjectException();
}

Graphics::~Graphics() = default;

int Graphics::Width() const {
    if (mImpl->widthOverride > 0) return mImpl->widthOverride;
    return mImpl->device ? mImpl->device->width() : 0;
}

int Graphics::Height() const {
    if (mImpl->heightOverride > 0) return mImpl->heightOverride;
    return mImpl->device ? mImpl->device->height() : 0;
}

uint32_t Graphics::ForeColor() const { return mImpl->foreColor; }
void Graphics::ForeColor(uint32_t rgb) { mImpl->foreColor = rgb & 0xFFFFFF; }
std::string Graphics::TextFont() const { return mImpl->textFont; }
void Graphics::TextFont(const std::string& family) { mImpl->textFont = family; }
double Graphics::TextSize() const { return mImpl->textSize; }
void Graphics::TextSize(double pixels) { mImpl->textSize = pixels; }
bool Graphics::Bold() const { return mImpl->bold; }
void Graphics::Bold(bool on) { mImpl->bold = on; }
bool Graphics::Italic() const { return mImpl->italic; }
void Graphics::Italic(bool on) { mImpl->italic = on; }
bool Graphics::Underline() const { return mImpl->underline; }
void Graphics::Underline(bool on) { mImpl->underline = on; }
int Graphics::PenWidth() const { return mImpl->penWidth; }
void Graphics::PenWidth(int w) { mImpl->penWidth = w; }
int Graphics::PenHeight() const { return mImpl->penHeight; }
void Graphics::PenHeight(int h) { mImpl->penHeight = h; }
bool Graphics::UseOldRenderer() const { return mImpl->useOldRenderer; }
void Graphics::UseOldRenderer(bool on) { mImpl->useOldRenderer = on; }

double Graphics::StringWidth(const std::string& text) const {
    QFontMetricsF fm(mImpl->currentFont(), mImpl->device);
    double widest = 0;
    for (const QString& line : paragraphs(toQ(text)))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

double Graphics::StringHeight(const std::string& text, double wrapWidth) const {
    const QList<TextLine> lines =
        layoutLines(toQ(text), mImpl->currentFont(), mImpl->device, wrapWidth, false);
    return double(std::max<qsizetype>(1, lines.size())) * TextHeight();
}

int Graphics::TextAscent() const {
    return QFontMetrics(mImpl->currentFont(), mImpl->device).ascent();
}

int Graphics::TextHeight() const {
    return QFontMetrics(mImpl->currentFont(), mImpl->device).lineSpacing();
}

void Graphics::DrawString(const std::string& text, int x, int y, int wrapWidth, bool condense) {
    const QFont font = mImpl->currentFont();
    const QList<TextLine> lines = layoutLines(toQ(text), font, mImpl->device, wrapWidth, condense);
    const int lineHeight = TextHeight();
    mImpl->paint([&](QPainter& p) {
        double baseline = y;  // in doubles: lines below a baseline near the limit
        for (const TextLine& line : lines) {
            // x is the line's left end in either direction: a caller that
            // places text in a box (a table cell) keeps its place there.
            p.setLayoutDirection(line.direction);
            p.drawText(QPointF(x, baseline), line.text);
            baseline += lineHeight;
        }
    });
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    const QColor c = mImpl->currentColor();
    const int pw = mImpl->penWidth, ph = mImpl->penHeight;
    mImpl->paint([&](QPainter& p) { strokeSegment(p, c, x1, y1, x2, y2, pw, ph); });
}

void Graphics::DrawRect(int x0, int y0, int width0, int height0) {
    QRect r;
    if (!limitedRect(x0, y0, width0, height0, r)) return;
    const int x = r.x(), y = r.y(), width = r.width(), height = r.height();
    const QColor c = mImpl->currentColor();
    const int pw = int(limited(mImpl->penWidth)), ph = int(limited(mImpl->penHeight));
    if (pw <= 0 || ph <= 0) return;
    mImpl->paint([&](QPainter& p) {
        if (2 * pw >= width || 2 * ph >= height) {
            fillPixels(p, QRect(x, y, width, height), c);
            return;
        }
        fillPixels(p, QRect(x, y, width, ph), c);
        fillPixels(p, QRect(x, y + height - ph, width, ph), c);
        fillPixels(p, QRect(x, y + ph, pw, height - 2 * ph), c);
        fillPixels(p, QRect(x + width - pw, y + ph, pw, height - 2 * ph), c);
    });
}

void Graphics::FillRect(int x, int y, int width, int height) {
    QRect r;
    if (!limitedRect(x, y, width, height, r)) return;
    const QColor c = mImpl->currentColor();
    mImpl->paint([&](QPainter& p) { fillPixels(p, r, c); });
}

void Graphics::ClearRect(int x, int y, int width, int height) {
    QRect r;
    if (!limitedRect(x, y, width, height, r)) return;
    const bool transparent = mImpl->clearToTransparent;
    mImpl->paint([&](QPainter& p) {
        if (transparent) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            fillPixels(p, r, Qt::transparent);
        } else {
            fillPixels(p, r, Qt::white);
        }
    });
}

namespace {

// The outline of a shape: the path is inset by half the pen so that the
// stroke stays inside the shape's box, as rectangles do.
QPen outlinePen(const QColor& c, int pw, int ph) {
    QPen pen(c);
    pen.setWidthF(std::max(pw, ph));
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QRectF insetBox(int x, int y, int w, int h, int pw, int ph) {
    const double inset = std::max(pw, ph) / 2.0;
    return QRectF(x + inset, y + inset, w - 2 * inset, h - 2 * inset);
}

}  // namespace

void Graphics::DrawRoundRect(int x, int y, int width, int height, int ovalWidth, int ovalHeight) {
    if (width <= 0 || height <= 0) return;
    const QColor c = mImpl->currentColor();
    const int pw = mImpl->penWidth, ph = mImpl->penHeight;
    if (pw <= 0 || ph <= 0) return;
    mImpl->paint([&](QPainter& p) {
        const double inset = std::max(pw, ph) / 2.0;
        p.setPen(outlinePen(c, pw, ph));
        p.drawRoundedRect(insetBox(x, y, width, height, pw, ph),
                          std::max(0.0, ovalWidth / 2.0 - inset),
                          std::max(0.0, ovalHeight / 2.0 - inset));
    });
}

void Graphics::FillRoundRect(int x, int y, int width, int height, int ovalWidth, int ovalHeight) {
    if (width <= 0 || height <= 0) return;
    const QColor c = mImpl->currentColor();
    mImpl->paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(x, y, width, height), std::max(0, ovalWidth) / 2.0,
                          std::max(0, ovalHeight) / 2.0);
    });
}

void Graphics::DrawOval(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const QColor c = mImpl->currentColor();
    const int pw = mImpl->penWidth, ph = mImpl->penHeight;
    if (pw <= 0 || ph <= 0) return;
    mImpl->paint([&](QPainter& p) {
        p.setPen(outlinePen(c, pw, ph));
        p.drawEllipse(insetBox(x, y, width, height, pw, ph));
    });
}

void Graphics::FillOval(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const QColor c = mImpl->currentColor();
    mImpl->paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(x, y, width, height));
    });
}

void Graphics::DrawPolygon(const std::vector<int>& points) {
    const QPolygonF poly = polygonPoints(points);
    if (poly.isEmpty()) return;
    const QColor c = mImpl->currentColor();
    const int pw = mImpl->penWidth, ph = mImpl->penHeight;
    mImpl->paint([&](QPainter& p) {
        for (qsizetype i = 0; i < poly.size(); ++i) {
            const QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
            strokeSegment(p, c, int(a.x()), int(a.y()), int(b.x()), int(b.y()), pw, ph);
        }
    });
}

void Graphics::FillPolygon(const std::vector<int>& points) {
    const QPolygonF poly = polygonPoints(points);
    if (poly.size() < 3) return;
    const QColor c = mImpl->currentColor();
    mImpl->paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(poly);
    });
}

void Graphics::DrawPicture(const std::shared_ptr<Picture>& picture, int x, int y) {
    DrawPicture(picture, x, y, NaturalSize, NaturalSize, 0, 0, NaturalSize, NaturalSize);
}

void Graphics::DrawPicture(const std::shared_ptr<Picture>& picture, int x, int y, int destWidth,
                           int destHeight, int sourceX, int sourceY, int sourceWidth,
                           int sourceHeight) {
    if (!picture) throw NilObjectException();
    const int pw = picture->Width(), ph = picture->Height();
    if (destWidth == NaturalSize) destWidth = pw;
    if (destHeight == NaturalSize) destHeight = ph;
    if (sourceWidth == NaturalSize) sourceWidth = pw;
    if (sourceHeight == NaturalSize) sourceHeight = ph;
    if (destWidth <= 0 || destHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    // Only the part of the source that lies inside the picture is drawn, at
    // the place in the destination where it would have landed.
    // In 64 bits: the source rectangle may reach past the 32-bit limits.
    const int64_t left = std::max<int64_t>(sourceX, 0), top = std::max<int64_t>(sourceY, 0);
    const int64_t right = std::min<int64_t>(int64_t(sourceX) + sourceWidth, pw);
    const int64_t bottom = std::min<int64_t>(int64_t(sourceY) + sourceHeight, ph);
    if (right <= left || bottom <= top) return;
    const QRect clipped(int(left), int(top), int(right - left), int(bottom - top));
    const double sx = double(destWidth) / sourceWidth, sy = double(destHeight) / sourceHeight;
    const QRectF dest(x + (clipped.x() - double(sourceX)) * sx, y + (clipped.y() - double(sourceY)) * sy,
                      clipped.width() * sx, clipped.height() * sy);
    const QImage image = picture->impl().composed();
    // The source in stored pixels: a double-size picture holds two per pixel.
    const QRectF source(QPointF(clipped.topLeft()) * picture->Scale(), QSizeF(clipped.size()) * picture->Scale());
    mImpl->paint([&](QPainter& p) { p.drawImage(dest, image, source); });
}

namespace {

QColor withOpacity(uint32_t rgb, double percent) {
    QColor c(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    c.setAlphaF(float(std::clamp(percent, 0.0, 100.0) / 100.0));
    return c;
}

}  // namespace

void Graphics::DrawObject(const Object2D& shape, int x, int y) {
    const auto* arc = dynamic_cast<const ArcShape*>(&shape);
    const auto* rect = dynamic_cast<const RectShape*>(&shape);
    if (!arc && !rect) return;
    mImpl->paint([&](QPainter& p) {
        // The shape's own coordinates have their origin at its centre.
        p.translate(x + shape.X, y + shape.Y);
        p.rotate(shape.Rotation * 180.0 / M_PI);
        p.scale(shape.Scale, shape.Scale);
        QPainterPath fill, border;
        if (arc) {
            const QRectF box(-arc->Width / 2, -arc->Height / 2, arc->Width, arc->Height);
            // Angles are radians from three o'clock, clockwise on screen;
            // Qt's are degrees counter-clockwise.
            const double start = -arc->StartAngle * 180.0 / M_PI;
            const double sweep = -arc->ArcAngle * 180.0 / M_PI;
            fill.moveTo(0, 0);
            fill.arcTo(box, start, sweep);
            fill.closeSubpath();
            border.arcMoveTo(box, start);
            border.arcTo(box, start, sweep);
        } else {
            fill.addRect(QRectF(-rect->Width / 2, -rect->Height / 2, rect->Width, rect->Height));
            border = fill;
        }
        if (shape.Fill > 0) p.fillPath(fill, withOpacity(shape.FillColor, shape.Fill));
        if (shape.Border > 0 && shape.BorderWidth > 0) {
            QPen pen(withOpacity(shape.BorderColor, shape.Border));
            pen.setWidthF(shape.BorderWidth);
            p.strokePath(border, pen);
        }
    });
}

namespace {
void drawStandardIcon(Graphics::Impl& impl, QStyle::StandardPixmap which, int x, int y) {
    const QPixmap pm = QApplication::style()->standardIcon(which).pixmap(32, 32);
    impl.paint([&](QPainter& p) { p.drawPixmap(QRect(x, y, 32, 32), pm); });
}
}  // namespace

void Graphics::DrawStopIcon(int x, int y) {
    drawStandardIcon(*mImpl, QStyle::SP_MessageBoxCritical, x, y);
}
void Graphics::DrawNoteIcon(int x, int y) {
    drawStandardIcon(*mImpl, QStyle::SP_MessageBoxInformation, x, y);
}
void Graphics::DrawCautionIcon(int x, int y) {
    drawStandardIcon(*mImpl, QStyle::SP_MessageBoxWarning, x, y);
}

intptr_t Graphics::Handle(int kind) const {
    if (kind != 2) return 0;
    if (QPainter* p = mImpl->persistentPainter()) return reinterpret_cast<intptr_t>(p);
    return reinterpret_cast<intptr_t>(mImpl->device);
}

void Graphics::NextPage() {
    if (mImpl->nextPage) mImpl->nextPage();
}

}  // namespace platform
