/*
 * Converts between rectangle lists and dictionaries keyed by rectangles, builds dictionaries from
 * key/value pairs, makes points and snapshots menu items. Each function builds a fresh object and
 * keeps no state between calls.
 */
#include "korvel/core/Korvel2Utilities.h"

#include "platform/Exceptions.h"
#include "platform/MenuItem.h"

namespace Korvel2Utilities {

std::shared_ptr<platform::Dictionary> KV2RectListToDictionary(const RectList* rects) {
    auto set = std::make_shared<platform::Dictionary>();
    if (!rects) return set;
    // Each rectangle becomes a key with a nil value, so the dictionary serves only as an ordered
    // set of rectangles.
    for (const auto& rect : *rects) set->Value(rect, platform::Variant());
    return set;
}

RectList KV2RectListFromDictionary(const std::shared_ptr<platform::Dictionary>& dictionary) {
    if (!dictionary) throw platform::NilObjectException();
    RectList rects;
    // The list gets one entry per key, so reserving the dictionary's count avoids regrowth.
    rects.reserve(static_cast<std::size_t>(dictionary->Count()));
    for (const auto& entry : *dictionary) rects.push_back(entry.first.ObjectValueChecked<KV2Rect>());
    return rects;
}

std::shared_ptr<platform::Dictionary> KV2MakeDictionary(const std::vector<platform::Variant>& arguments) {
    auto dictionary = std::make_shared<platform::Dictionary>();
    const std::size_t count = arguments.size();
    // Stepping by two while i + 1 < count pairs each key with the next argument: five arguments
    // give the pairs (0,1) and (2,3), and index 4 is never read.
    for (std::size_t i = 0; i + 1 < count; i += 2) dictionary->Value(arguments[i], arguments[i + 1]);
    return dictionary;
}

std::shared_ptr<KV2Point> KV2NewPoint(int32_t x, int32_t y) {
    return std::make_shared<KV2Point>(x, y);
}

std::shared_ptr<KV2MenuInfo> KV2MenuItemToMenuInfo(const std::shared_ptr<platform::MenuItem>& item) {
    if (!item) throw platform::NilObjectException();
    auto info = std::make_shared<KV2MenuInfo>();
    info->Enabled = item->Enabled();
    info->Tag = item->Tag;
    info->Text = item->Text();
    return info;
}

}  // namespace Korvel2Utilities
