// KV2Point, KV2Area and KV2Pinning.
#include <algorithm>

#include "korvel/core/KV2Area.h"
#include "korvel/core/KV2Pinning.h"
#include "korvel/core/KV2Point.h"
#include "korvel/core/KV2Rect.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

// Example: a point at 3, -4 describes as "3,-4".
std::string KV2Point::description() const {
    return platform::Format(x, "#") + "," + platform::Format(y, "#");
}

std::shared_ptr<KV2Point> KV2Point::copy() const {
    return std::make_shared<KV2Point>(x, y);
}

void KV2Point::offset(int32_t dx, int32_t dy, const std::shared_ptr<KV2Rect>& bounds) {
    x = platform::WrapAdd32(x, dx);
    y = platform::WrapAdd32(y, dy);
    if (!bounds) return;
    // Upper limit first, lower limit last: with a negative size the result
    // is the bounds' left or top.
    x = std::max(std::min(bounds->right(), x), bounds->left);
    y = std::max(std::min(bounds->bottom(), y), bounds->top);
}

void KV2Point::offset(const std::shared_ptr<KV2Point>& delta, const std::shared_ptr<KV2Rect>& bounds) {
    // A nil delta throws instead of leaving the point unchanged.
    if (!delta) throw platform::NilObjectException();
    offset(delta->x, delta->y, bounds);
}

bool KV2Point::equal(const std::shared_ptr<KV2Point>& other) const {
    // A nil point is never equal.
    return other && other->x == x && other->y == y;
}

// Unlike offset, offsetCopy takes no bounds and leaves this point unchanged.
std::shared_ptr<KV2Point> KV2Point::offsetCopy(int32_t dx, int32_t dy) const {
    return std::make_shared<KV2Point>(platform::WrapAdd32(x, dx), platform::WrapAdd32(y, dy));
}

int32_t KV2Area::Operator_Compare(const std::shared_ptr<KV2Area>& other) const {
    if (!other) return -1;
    // The products are formed in 64 bits: 70000 x 70000 is 4.9e9, beyond int32.
    const int64_t theirs = int64_t{other->width()} * other->height();
    const int64_t mine = int64_t{mWidth} * mHeight;
    // Example: 2x6 and 3x4 compare as 0 (both are 12), though equal() says false for them.
    if (theirs < mine) return 1;
    if (mine < theirs) return -1;
    return 0;
}

std::shared_ptr<KV2Area> KV2Area::copy() const {
    return std::make_shared<KV2Area>(mWidth, mHeight);
}

bool KV2Area::equal(const std::shared_ptr<KV2Area>& other) const {
    return other && other->width() == mWidth && other->height() == mHeight;
}

std::string KV2Area::description() const {
    return platform::Format(mWidth, "#") + "," + platform::Format(mHeight, "#");
}

void KV2Pinning::LockAllSides() {
    // Width, Height and both centre flags keep their values.
    Top = Left = Right = Bottom = true;
}

bool KV2Pinning::isLocked() const {
    // Any one of the eight flags makes the pinning locked, including Width, Height and the
    // centres.
    return Top || Left || Width || Right || Bottom || Height || Center_Horizontal || Center_Vertical;
}

std::shared_ptr<KV2Pinning> KV2Pinning::copy() const {
    return std::make_shared<KV2Pinning>(*this);
}

void KV2Pinning::setPinningWithPinning(const std::shared_ptr<KV2Pinning>& other) {
    // A nil source throws before any flag is copied.
    if (!other) throw platform::NilObjectException();
    Top = other->Top;
    Left = other->Left;
    Width = other->Width;
    Right = other->Right;
    Bottom = other->Bottom;
    Height = other->Height;
    Center_Horizontal = other->Center_Horizontal;
    Center_Vertical = other->Center_Vertical;
}
