#pragma once
// Small helpers of Korvel: rectangle sets (a Dictionary keyed by KV2Rect
// objects, compared as objects, with nil values), a dictionary builder
// from alternating keys and values, a point maker and menu item snapshots.
#include <cstdint>
#include <memory>
#include <vector>

#include "korvel/core/KV2MenuInfo.h"
#include "korvel/core/KV2Point.h"
#include "korvel/core/KV2Rect.h"
#include "platform/Dictionary.h"
#include "platform/Variant.h"

namespace platform {
class MenuItem;
}

namespace Korvel2Utilities {

using RectList = std::vector<std::shared_ptr<KV2Rect>>;

// Every rectangle of the list as a key; nil list gives an empty set; a
// rectangle that occurs twice is one key.
std::shared_ptr<platform::Dictionary> KV2RectListToDictionary(const RectList* rects);
// The keys in key order as rectangles. A nil dictionary raises
// NilObjectException; a key that is not a KV2Rect raises TypeMismatchException.
RectList KV2RectListFromDictionary(const std::shared_ptr<platform::Dictionary>& dictionary);
// Alternating keys and values: (A, 1, B, 2) gives {A: 1, B: 2}; a repeated
// key keeps its later value; an odd last key without a value is dropped.
std::shared_ptr<platform::Dictionary> KV2MakeDictionary(const std::vector<platform::Variant>& arguments);
std::shared_ptr<KV2Point> KV2NewPoint(int32_t x, int32_t y);
// A snapshot of the item's enabled state, tag and text. A nil item raises
// NilObjectException.
std::shared_ptr<KV2MenuInfo> KV2MenuItemToMenuInfo(const std::shared_ptr<platform::MenuItem>& item);

}  // namespace Korvel2Utilities
