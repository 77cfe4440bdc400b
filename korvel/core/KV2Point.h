#pragma once
// A position in Korvel's integer coordinates (x right, y down). Mutable
// and shared by reference; copy() makes an independent duplicate.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Object.h"

class KV2Rect;

class KV2Point : public platform::Object {
public:
    KV2Point() = default;
    KV2Point(int32_t x, int32_t y) : x(x), y(y) {}

    int32_t x = 0;
    int32_t y = 0;

    // "x,y", each written with Format "#".
    virtual std::string description() const;
    virtual std::shared_ptr<KV2Point> copy() const;
    // Adds the offset, then clamps into bounds (edges inclusive, the lower
    // limit applied last) when bounds is not nil.
    virtual void offset(int32_t dx, int32_t dy, const std::shared_ptr<KV2Rect>& bounds);
    // A nil delta raises NilObjectException before the point changes.
    virtual void offset(const std::shared_ptr<KV2Point>& delta, const std::shared_ptr<KV2Rect>& bounds);
    // False for nil.
    virtual bool equal(const std::shared_ptr<KV2Point>& other) const;
    // (x + dx, y + dy), not clamped; the receiver is unchanged.
    virtual std::shared_ptr<KV2Point> offsetCopy(int32_t dx, int32_t dy) const;
};
