// Draws the application's bundle pictures. Each file holds the image above
// its mask, both the same size: the mask is black where the image shows,
// white where it is hidden, grey in between (the antialiased edges). Each
// picture also comes double size ("name@2x.png"), the same drawing at twice
// the pixels each way, for dense screens.
//
// Build and run from the source folder; the output is committed:
//     cmake --build build --target draw_pictures
//     QT_QPA_PLATFORM=offscreen ./build/draw_pictures resources
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Renders a drawing on a transparent square of `size` drawing units at
// `scale` pixels per unit and stacks colours over mask.
QImage stacked(int size, int scale, const std::function<void(QPainter&)>& draw) {
    size *= scale;
    QImage art(size, size, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    {
        QPainter p(&art);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (scale != 1) p.scale(scale, scale);
        draw(p);
    }
    const QImage straight = art.convertToFormat(QImage::Format_ARGB32);
    QImage out(size, 2 * size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb c = straight.pixel(x, y);
            const int a = qAlpha(c);
            out.setPixel(x, y, a == 0 ? qRgb(255, 255, 255) : qRgb(qRed(c), qGreen(c), qBlue(c)));
            const int level = 255 - a;
            out.setPixel(x, y + size, qRgb(level, level, level));
        }
    }
    return out;
}

// The application icon: an odometer dial with a trip counter.
void drawOdometer(QPainter& p) {
    const QPointF c(32, 32);
    QRadialGradient rim(c, 31, QPointF(24, 20));
    rim.setColorAt(0, QColor(120, 130, 145));
    rim.setColorAt(1, QColor(40, 46, 58));
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawEllipse(c, 30.5, 30.5);
    QRadialGradient face(c, 27, QPointF(26, 22));
    face.setColorAt(0, QColor(255, 255, 255));
    face.setColorAt(1, QColor(222, 228, 236));
    p.setBrush(face);
    p.drawEllipse(c, 26, 26);

    // Ticks from 225 degrees (lower left) clockwise to -45 (lower right).
    for (int i = 0; i <= 10; ++i) {
        const double deg = 225 - i * 27.0;
        const double r = deg * M_PI / 180;
        const bool major = i % 2 == 0;
        const double outer = 23.5, inner = major ? 18.5 : 20.5;
        p.setPen(QPen(QColor(45, 52, 66), major ? 2.0 : 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() + outer * std::cos(r), c.y() - outer * std::sin(r)),
                   QPointF(c.x() + inner * std::cos(r), c.y() - inner * std::sin(r)));
    }
    // Red zone at the top end.
    p.setPen(QPen(QColor(214, 54, 48), 2.5, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(QRectF(c.x() - 22, c.y() - 22, 44, 44), int(-45 * 16), int(40 * 16));

    // Trip counter window.
    QRectF counter(19, 39, 26, 10);
    p.setPen(QPen(QColor(30, 34, 42), 1));
    p.setBrush(QColor(30, 34, 42));
    p.drawRoundedRect(counter, 2, 2);
    QFont mono("DejaVu Sans Mono");
    mono.setPixelSize(9);
    mono.setBold(true);
    p.setFont(mono);
    p.setPen(QColor(250, 250, 245));
    p.drawText(counter, Qt::AlignCenter, "0427");

    // Needle pointing up and to the right, over a hub.
    const double needle = 62 * M_PI / 180;
    QPainterPath path;
    const QPointF tip(c.x() + 21 * std::cos(needle), c.y() - 21 * std::sin(needle));
    const QPointF side(2.2 * std::sin(needle), 2.2 * std::cos(needle));
    path.moveTo(tip);
    path.lineTo(c + side);
    path.lineTo(QPointF(c.x() - 5 * std::cos(needle), c.y() + 5 * std::sin(needle)));
    path.lineTo(c - side);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 54, 48));
    p.drawPath(path);
    QRadialGradient hub(c, 4.5, QPointF(c.x() - 1, c.y() - 1));
    hub.setColorAt(0, QColor(150, 156, 168));
    hub.setColorAt(1, QColor(40, 46, 58));
    p.setBrush(hub);
    p.drawEllipse(c, 4.2, 4.2);
}

// New trip: a page with a folded corner and a green plus badge.
void drawNewEntry(QPainter& p) {
    QPainterPath page;
    page.moveTo(5.5, 2.5);
    page.lineTo(19.5, 2.5);
    page.lineTo(25.5, 8.5);
    page.lineTo(25.5, 29.5);
    page.lineTo(5.5, 29.5);
    page.closeSubpath();
    QLinearGradient paper(0, 2, 0, 30);
    paper.setColorAt(0, QColor(255, 255, 255));
    paper.setColorAt(1, QColor(232, 236, 242));
    p.setPen(QPen(QColor(120, 128, 140), 1));
    p.setBrush(paper);
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(19.5, 2.5);
    fold.lineTo(19.5, 8.5);
    fold.lineTo(25.5, 8.5);
    p.setBrush(QColor(214, 220, 228));
    p.drawPath(fold);
    p.setPen(QPen(QColor(160, 172, 188), 1));
    for (int y = 12; y <= 24; y += 4) p.drawLine(QPointF(9, y + 0.5), QPointF(y < 20 ? 22 : 15, y + 0.5));

    const QPointF badge(23, 23);
    QRadialGradient green(badge, 8, QPointF(21, 20));
    green.setColorAt(0, QColor(120, 210, 110));
    green.setColorAt(1, QColor(40, 140, 50));
    p.setPen(QPen(QColor(255, 255, 255), 1.2));
    p.setBrush(green);
    p.drawEllipse(badge, 7.5, 7.5);
    p.setPen(QPen(QColor(255, 255, 255), 2.4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(badge.x() - 4, badge.y()), QPointF(badge.x() + 4, badge.y()));
    p.drawLine(QPointF(badge.x(), badge.y() - 4), QPointF(badge.x(), badge.y() + 4));
}

// Locations: a map pin over its soft shadow.
void drawPin(QPainter& p) {
    QRadialGradient shadow(QPointF(16, 28.5), 7);
    shadow.setColorAt(0, QColor(0, 0, 0, 110));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(16, 28.5), 7, 2.5);

    QPainterPath pin;
    const QPointF head(16, 11.5);
    const double r = 9.5;
    pin.moveTo(16, 29);
    pin.cubicTo(14, 23, head.x() - r, 18, head.x() - r, head.y());
    pin.arcTo(QRectF(head.x() - r, head.y() - r, 2 * r, 2 * r), 180, -180);
    pin.cubicTo(head.x() + r, 18, 18, 23, 16, 29);
    pin.closeSubpath();
    QLinearGradient red(6, 2, 26, 24);
    red.setColorAt(0, QColor(246, 96, 82));
    red.setColorAt(1, QColor(176, 28, 30));
    p.setPen(QPen(QColor(140, 20, 24), 1));
    p.setBrush(red);
    p.drawPath(pin);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(head, 3.8, 3.8);
}

// Provide feedback: a speech bubble with three dots.
void drawBubble(QPainter& p) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(2.5, 4.5, 27, 18), 7, 7);
    QPainterPath tail;
    tail.moveTo(8, 20);
    tail.lineTo(6.5, 28.5);
    tail.lineTo(15, 21);
    tail.closeSubpath();
    bubble = bubble.united(tail);
    QLinearGradient blue(0, 4, 0, 29);
    blue.setColorAt(0, QColor(96, 170, 246));
    blue.setColorAt(1, QColor(30, 100, 200));
    p.setPen(QPen(QColor(24, 78, 160), 1));
    p.setBrush(blue);
    p.drawPath(bubble);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    for (double x : {9.5, 16.0, 22.5}) p.drawEllipse(QPointF(x, 13.5), 2.2, 2.2);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    struct Item { const char* name; int size; void (*draw)(QPainter&); } items[] = {
        {"iconPic.png", 64, drawOdometer},
        {"newEntryPic.png", 32, drawNewEntry},
        {"locationsPic.png", 32, drawPin},
        {"feedbackPic.png", 32, drawBubble},
    };
    for (const Item& item : items) {
        for (int scale : {1, 2}) {
            QString name = QString::fromLatin1(item.name);
            if (scale == 2) name.replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
            const QString path = dir.filePath(name);
            if (!stacked(item.size, scale, item.draw).save(path, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
