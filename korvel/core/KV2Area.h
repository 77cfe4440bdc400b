#pragma once
// A size in Korvel's integer coordinates. Areas order by their products
// (Operator_Compare), while equal() compares the sides.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Object.h"

class KV2Area : public platform::Object {
public:
    KV2Area() = default;
    KV2Area(int32_t width, int32_t height) : mWidth(width), mHeight(height) {}

    // -1, 0 or 1 by width x height (formed in 64 bits, so no product
    // overflows); nil ranks below every area (-1).
    virtual int32_t Operator_Compare(const std::shared_ptr<KV2Area>& other) const;
    virtual int32_t width() const { return mWidth; }
    virtual int32_t height() const { return mHeight; }
    virtual bool empty() const { return mWidth <= 0 || mHeight <= 0; }
    virtual std::shared_ptr<KV2Area> copy() const;
    virtual bool equal(const std::shared_ptr<KV2Area>& other) const;
    // "width,height", each written with Format "#".
    virtual std::string description() const;
    virtual void width(int32_t value) { mWidth = value; }
    virtual void height(int32_t value) { mHeight = value; }

protected:
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

// The comparison operators rank by product, as Operator_Compare does.
inline bool operator<(const KV2Area& a, const KV2Area& b) {
    return int64_t{a.width()} * a.height() < int64_t{b.width()} * b.height();
}
inline bool operator==(const KV2Area& a, const KV2Area& b) { return !(a < b) && !(b < a); }
inline bool operator!=(const KV2Area& a, const KV2Area& b) { return !(a == b); }
inline bool operator>(const KV2Area& a, const KV2Area& b) { return b < a; }
inline bool operator<=(const KV2Area& a, const KV2Area& b) { return !(b < a); }
inline bool operator>=(const KV2Area& a, const KV2Area& b) { return !(a < b); }
