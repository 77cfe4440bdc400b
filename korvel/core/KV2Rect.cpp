/*
 * Implements the rectangle arithmetic. Each overload that takes a point, an area or a rectangle
 * unpacks it through need, which throws on nil. It then hands 64-bit left, top, width and height
 * to one of three private workers, so intersects, intersection and containsRect each follow a
 * single rule. Far edges are summed in 64 bits and brought back with narrow, which wraps. Methods
 * that build a rectangle or point return a new shared object rather than a view of the receiver.
 */
#include "korvel/core/KV2Rect.h"

#include <algorithm>

#include "korvel/core/KV2FourCC.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

namespace {

// Wraps rather than saturates: a sum one past the largest 32-bit value comes back as the most
// negative one.
int32_t narrow(int64_t value) {
    return platform::WrapNarrow32(value);
}

template <class T>
const T& need(const std::shared_ptr<T>& object) {
    if (!object) throw platform::NilObjectException();
    return *object;
}

}  // namespace

KV2Rect::KV2Rect(const std::string& text) {
    const auto pieces = platform::Split(text, ",");
    // For example, "10,20,30,40" gives left 10, top 20, width 30 and height 40, while "30,40" sets
    // only the size and leaves the position at 0,0.
    auto read = [](const std::string& piece) { return platform::ToInt32(platform::Val(piece)); };
    if (pieces.size() == 4) {
        left = read(pieces[0]);
        top = read(pieces[1]);
        width = read(pieces[2]);
        height = read(pieces[3]);
    } else if (pieces.size() == 2) {
        width = read(pieces[0]);
        height = read(pieces[1]);
    }
}

std::string KV2Rect::description() const {
    return platform::Format(left, "#") + "," + platform::Format(top, "#") + "," +
           platform::Format(width, "#") + "," + platform::Format(height, "#");
}

// Example: top 2147483647 with height 1 sums to 2147483648 in 64 bits and narrows to -2147483648.
int32_t KV2Rect::bottom() const { return narrow(int64_t{top} + height); }
int32_t KV2Rect::right() const { return narrow(int64_t{left} + width); }
// The setter keeps top and moves the bottom edge by changing height: with top 10, bottom(25) gives
// height 15, and a value below top gives a negative height.
void KV2Rect::bottom(int32_t value) { height = narrow(int64_t{value} - top); }
void KV2Rect::right(int32_t value) { width = narrow(int64_t{value} - left); }

std::shared_ptr<KV2Area> KV2Rect::area() const {
    return std::make_shared<KV2Area>(width, height);
}

bool KV2Rect::intersectsValues(int64_t l, int64_t t, int64_t w, int64_t h) const {
    const int64_t myRight = int64_t{left} + width;
    const int64_t myBottom = int64_t{top} + height;
    // Each test puts one rectangle's far edge against the other's near edge with a strict
    // less-than. Example: (0,0,10,10) against (10,0,5,5): 15 is not below 0 and 10 is not below
    // 10, so they intersect.
    const bool apart = l + w < left || myRight < l || t + h < top || myBottom < t;
    return !apart;
}

bool KV2Rect::intersects(const Rect& rect) const {
    const auto& r = need(rect);
    // The width passed is right() minus left, so it comes from the wrapped right edge; for values
    // in range it equals r.width.
    return intersectsValues(r.left, r.top, int64_t{r.right()} - r.left, int64_t{r.bottom()} - r.top);
}
bool KV2Rect::intersects(int32_t l, int32_t t, int32_t w, int32_t h) const {
    return intersectsValues(l, t, w, h);
}
bool KV2Rect::intersects(const Point& point, int32_t w, int32_t h) const {
    const auto& p = need(point);
    return intersectsValues(p.x, p.y, w, h);
}
bool KV2Rect::intersects(int32_t l, int32_t t, const Area& area) const {
    const auto& a = need(area);
    return intersectsValues(l, t, a.width(), a.height());
}
bool KV2Rect::intersects(const Point& point, const Area& area) const {
    const auto& p = need(point);
    const auto& a = need(area);
    return intersectsValues(p.x, p.y, a.width(), a.height());
}

KV2Rect::Rect KV2Rect::intersectionValues(int64_t l, int64_t t, int64_t w, int64_t h) const {
    auto result = std::make_shared<KV2Rect>();
    // Left and top must be set before right and bottom, because those setters compute width and
    // height from the new left and top. Example: (0,0,10,10) with (5,5,10,10) gives left 5, top 5
    // and right min(10,15) = 10, so width 5. With (20,0,5,5), left 20 and right 10 give width -10.
    result->left = narrow(std::max<int64_t>(left, l));
    result->top = narrow(std::max<int64_t>(top, t));
    result->right(narrow(std::min<int64_t>(int64_t{left} + width, l + w)));
    result->bottom(narrow(std::min<int64_t>(int64_t{top} + height, t + h)));
    return result;
}

KV2Rect::Rect KV2Rect::intersection(const Rect& rect) const {
    const auto& r = need(rect);
    return intersectionValues(r.left, r.top, int64_t{r.right()} - r.left,
                              int64_t{r.bottom()} - r.top);
}
KV2Rect::Rect KV2Rect::intersection(int32_t l, int32_t t, int32_t w, int32_t h) const {
    return intersectionValues(l, t, w, h);
}
KV2Rect::Rect KV2Rect::intersection(const Point& point, int32_t w, int32_t h) const {
    const auto& p = need(point);
    return intersectionValues(p.x, p.y, w, h);
}
KV2Rect::Rect KV2Rect::intersection(int32_t l, int32_t t, const Area& area) const {
    const auto& a = need(area);
    return intersectionValues(l, t, a.width(), a.height());
}
KV2Rect::Rect KV2Rect::intersection(const Point& point, const Area& area) const {
    const auto& p = need(point);
    const auto& a = need(area);
    return intersectionValues(p.x, p.y, a.width(), a.height());
}

KV2Rect::Rect KV2Rect::copy() const {
    return std::make_shared<KV2Rect>(left, top, width, height);
}

bool KV2Rect::containsPoint(int32_t x, int32_t y) const {
    // A width or height of 0 or less answers false even at the corner; otherwise (0,0,10,10)
    // contains both (0,0) and (10,10).
    if (empty()) return false;
    return left <= x && x <= int64_t{left} + width && top <= y && y <= int64_t{top} + height;
}
bool KV2Rect::containsPoint(const Point& point) const {
    if (empty()) return false;  // decided before the point is read
    const auto& p = need(point);
    return containsPoint(p.x, p.y);
}

bool KV2Rect::containsValues(int64_t l, int64_t t, int64_t w, int64_t h) const {
    // The argument's near edges must be at or past the receiver's, and its far edges at or inside
    // the receiver's right and bottom. The receiver's emptiness is not consulted here.
    return top <= t && left <= l && l + w <= int64_t{left} + width && t + h <= int64_t{top} + height;
}

bool KV2Rect::containsRect(const Rect& rect) const {
    const auto& r = need(rect);
    return containsValues(r.left, r.top, int64_t{r.right()} - r.left, int64_t{r.bottom()} - r.top);
}
// The position is tested before the area is read, so a position above or
// left of the receiver answers false even with a nil area.
bool KV2Rect::containsRect(const Point& point, const Area& area) const {
    const auto& p = need(point);
    return containsRect(p.x, p.y, area);
}
bool KV2Rect::containsRect(int32_t l, int32_t t, int32_t w, int32_t h) const {
    return containsValues(l, t, w, h);
}
bool KV2Rect::containsRect(int32_t l, int32_t t, const Area& area) const {
    if (!(top <= t && left <= l)) return false;
    const auto& a = need(area);
    return containsValues(l, t, a.width(), a.height());
}

void KV2Rect::expand(int32_t dx, int32_t dy, const std::shared_ptr<KV2Pinning>& pinning) {
    // A pinning with neither centre pin set changes nothing; the side and size pins are not read.
    if (!pinning) {
        width = platform::WrapAdd32(width, dx);
        height = platform::WrapAdd32(height, dy);
        return;
    }
    // The half of an odd growth becomes an integer by the platform's
    // real-to-integer rule (toward zero), like every such conversion.
    if (pinning->Center_Horizontal) {
        // Example: left 10 with dx 5 gives 7.5, which becomes 7, and width grows by 5. The left
        // edge thus moves 3 and the right edge 2.
        left = platform::ToInt32(left - dx / 2.0);
        width = platform::WrapAdd32(width, dx);
    }
    if (pinning->Center_Vertical) {
        top = platform::ToInt32(top - dy / 2.0);
        height = platform::WrapAdd32(height, dy);
    }
}

void KV2Rect::expand(const Rect& rect) {
    const auto& r = need(rect);
    // All four new edges come from the old values before any field is written, so the order of the
    // assignments below does not matter. Example: (0,0,0,0) expanded by (5,5,10,10) gives
    // (0,0,15,15).
    const int64_t newTop = std::min<int64_t>(top, r.top);
    const int64_t newLeft = std::min<int64_t>(left, r.left);
    const int64_t newBottom = std::max<int64_t>(int64_t{top} + height, int64_t{r.top} + r.height);
    const int64_t newRight = std::max<int64_t>(int64_t{left} + width, int64_t{r.left} + r.width);
    left = narrow(newLeft);
    height = narrow(newBottom - newTop);
    width = narrow(newRight - newLeft);
    top = narrow(newTop);
}

void KV2Rect::offset(int32_t dx, int32_t dy) {
    // This moves the position only; width and height keep their values.
    left = platform::WrapAdd32(left, dx);
    top = platform::WrapAdd32(top, dy);
}
void KV2Rect::offset(const Point& point) {
    const auto& p = need(point);
    offset(p.x, p.y);
}

bool KV2Rect::equal(const Rect& rect) const {
    const auto& r = need(rect);
    return left == r.left && top == r.top && width == r.width && height == r.height;
}

KV2Rect::Point KV2Rect::position() const {
    return std::make_shared<KV2Point>(left, top);
}
void KV2Rect::position(const Point& point) {
    left = point ? point->x : 0;
    top = point ? point->y : 0;
}

void KV2Rect::addRect(const Rect& rect) {
    const auto& r = need(rect);
    // Each axis is decided on its own: the receiver's top survives only when it is smaller and its
    // height is positive. Example: (0,0,0,0) plus (5,5,10,10) gives (5,5,10,10), where expand
    // would give (0,0,15,15).
    const int64_t newTop = (top < r.top && height > 0) ? top : r.top;
    const int64_t newLeft = (left < r.left && width > 0) ? left : r.left;
    const int64_t newBottom = std::max<int64_t>(int64_t{top} + height, int64_t{r.top} + r.height);
    const int64_t newRight = std::max<int64_t>(int64_t{left} + width, int64_t{r.left} + r.width);
    left = narrow(newLeft);
    height = narrow(newBottom - newTop);
    width = narrow(newRight - newLeft);
    top = narrow(newTop);
}

void KV2Rect::reset() {
    left = top = width = height = 0;
}

KV2Rect::Rect KV2Rect::deltaOfRect(const Rect& rect) const {
    const auto& r = need(rect);
    // Each field is the receiver's value minus the argument's: (10,10,20,20) against (4,6,20,25)
    // gives (6,4,0,-5).
    return std::make_shared<KV2Rect>(platform::WrapSub32(left, r.left), platform::WrapSub32(top, r.top),
                                     platform::WrapSub32(width, r.width),
                                     platform::WrapSub32(height, r.height));
}

// The corners use right() and bottom(), so they carry the wrapped edges.
KV2Rect::Point KV2Rect::bottomLeft() const { return std::make_shared<KV2Point>(left, bottom()); }
KV2Rect::Point KV2Rect::bottomRight() const { return std::make_shared<KV2Point>(right(), bottom()); }
KV2Rect::Point KV2Rect::topLeft() const { return std::make_shared<KV2Point>(left, top); }
KV2Rect::Point KV2Rect::topRight() const { return std::make_shared<KV2Point>(right(), top); }

void KV2Rect::resize(const Rect& source, int32_t corner, int32_t minimumWidth, int32_t minimumHeight) {
    const auto& s = need(source);
    width = s.width;
    height = s.height;
    top = s.top;
    left = s.left;
    // Codes other than the four corners leave all four flags false, so no minimum is applied.
    const bool leftCorner = corner == KV2Codes::tlft || corner == KV2Codes::blft;
    const bool rightCorner = corner == KV2Codes::trgt || corner == KV2Codes::brgt;
    const bool topCorner = corner == KV2Codes::tlft || corner == KV2Codes::trgt;
    const bool bottomCorner = corner == KV2Codes::blft || corner == KV2Codes::brgt;
    if (width < minimumWidth) {
        if (leftCorner) {
            // Example: source (10,10,20,20) with 'tlft' and minimum width 30 gives left 0 and
            // width 30, keeping the right edge at 30.
            left = narrow(int64_t{left} + width - minimumWidth);  // the right edge stays
            width = minimumWidth;
        } else if (rightCorner) {
            // A right corner keeps left and widens toward the right. A width already at the
            // minimum is left alone either way.
            width = minimumWidth;
        }
    }
    if (height < minimumHeight) {
        // The vertical test is independent of the horizontal one, so 'tlft' can move both top and
        // left.
        if (topCorner) {
            top = narrow(int64_t{top} + height - minimumHeight);  // the bottom edge stays
            height = minimumHeight;
        } else if (bottomCorner) {
            height = minimumHeight;
        }
    }
}
