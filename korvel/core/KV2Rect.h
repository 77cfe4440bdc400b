#pragma once
// Korvel's rectangle: left, top, width, height as 32-bit integers, x right
// and y down. The right (left + width) and bottom (top + height) edges
// belong to the rectangle in every test; a rectangle is empty when its width
// or height is not positive, and negative sizes are kept as given.
//
// Edges and sums are formed in 64 bits and narrowed to 32 bits by wrapping,
// so values outside the 32-bit range give a defined result rather than
// undefined behaviour. A nil argument raises NilObjectException when it is
// first read, before the receiver changes.
#include <cstdint>
#include <memory>
#include <string>

#include "korvel/core/KV2Area.h"
#include "korvel/core/KV2Pinning.h"
#include "korvel/core/KV2Point.h"
#include "platform/Object.h"

class KV2Rect : public platform::Object {
public:
    using Rect = std::shared_ptr<KV2Rect>;
    using Point = std::shared_ptr<KV2Point>;
    using Area = std::shared_ptr<KV2Area>;

    // Field order is top, left, width, height; the constructor takes left first.
    int32_t top = 0;
    int32_t left = 0;
    int32_t width = 0;
    int32_t height = 0;

    KV2Rect() = default;
    KV2Rect(int32_t left, int32_t top, int32_t width, int32_t height)
        : top(top), left(left), width(width), height(height) {}
    KV2Rect(int32_t width, int32_t height) : width(width), height(height) {}
    // The text form "left,top,width,height" or "width,height"; any other
    // number of pieces leaves the rectangle at zero. Pieces are read with Val
    // and converted with the platform's saturating real-to-integer rule.
    explicit KV2Rect(const std::string& text);

    // "left,top,width,height", each with Format "#".
    virtual std::string description() const;

    virtual int32_t bottom() const;
    virtual int32_t right() const;
    virtual void bottom(int32_t value);  // height = value - top
    virtual void right(int32_t value);   // width = value - left
    virtual bool empty() const { return width <= 0 || height <= 0; }
    virtual std::shared_ptr<KV2Area> area() const;

    // Overlap: apart only when strictly separated; touching counts.
    virtual bool intersects(const Rect& rect) const;
    virtual bool intersects(int32_t left, int32_t top, int32_t width, int32_t height) const;
    virtual bool intersects(const Point& point, int32_t width, int32_t height) const;
    virtual bool intersects(int32_t left, int32_t top, const Area& area) const;
    virtual bool intersects(const Point& point, const Area& area) const;

    // A new rectangle from the larger left/top and the smaller right/bottom;
    // rectangles that are apart give an empty (possibly negative) result.
    virtual Rect intersection(const Rect& rect) const;
    virtual Rect intersection(int32_t left, int32_t top, int32_t width, int32_t height) const;
    virtual Rect intersection(const Point& point, int32_t width, int32_t height) const;
    virtual Rect intersection(int32_t left, int32_t top, const Area& area) const;
    virtual Rect intersection(const Point& point, const Area& area) const;

    // A plain KV2Rect with the same values (a tagged rectangle's tag is not copied).
    virtual Rect copy() const;

    // An empty receiver contains no point; otherwise all edges are inclusive.
    virtual bool containsPoint(int32_t x, int32_t y) const;
    virtual bool containsPoint(const Point& point) const;
    virtual bool containsRect(const Rect& rect) const;
    virtual bool containsRect(const Point& point, const Area& area) const;
    virtual bool containsRect(int32_t left, int32_t top, int32_t width, int32_t height) const;
    virtual bool containsRect(int32_t left, int32_t top, const Area& area) const;

    // Grows by dx, dy: a nil pinning grows right and down; otherwise each
    // axis grows about its centre only when that axis's centre pin is set.
    virtual void expand(int32_t dx, int32_t dy, const std::shared_ptr<KV2Pinning>& pinning);
    // Becomes the union with rect (an all-zero receiver counts as a rectangle at 0,0).
    virtual void expand(const Rect& rect);
    virtual void offset(int32_t dx, int32_t dy);
    virtual void offset(const Point& point);
    // Same four values; nil raises NilObjectException.
    virtual bool equal(const Rect& rect) const;
    virtual Point position() const;
    // Moves the rectangle; nil moves it to (0, 0).
    virtual void position(const Point& point);
    // Union in which an empty receiver does not hold its top-left corner, so
    // adding rectangles to a new one accumulates their union.
    virtual void addRect(const Rect& rect);
    virtual void reset();
    virtual Rect deltaOfRect(const Rect& rect) const;
    virtual Point bottomLeft() const;
    virtual Point bottomRight() const;
    virtual Point topLeft() const;
    virtual Point topRight() const;
    // Becomes a copy of source, then grows to the minimum size by moving the
    // corner named by code ('tlft', 'trgt', 'blft', 'brgt'); other codes
    // leave the plain copy.
    virtual void resize(const Rect& source, int32_t corner, int32_t minimumWidth, int32_t minimumHeight);

private:
    bool intersectsValues(int64_t l, int64_t t, int64_t w, int64_t h) const;
    Rect intersectionValues(int64_t l, int64_t t, int64_t w, int64_t h) const;
    bool containsValues(int64_t l, int64_t t, int64_t w, int64_t h) const;
};
