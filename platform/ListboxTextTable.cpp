#include "platform/ListboxTextTable.h"

#include <algorithm>

#include "platform/Exceptions.h"

namespace platform {

void ListboxTextTable::clear() {
    mTexts.assign(1, Kept{});
    mSlots.assign(64, 0);
    mMask = mSlots.size() - 1;
    mBlocks.clear();
}

void ListboxTextTable::grow() {
    mSlots.assign(mSlots.size() * 2, 0);
    mMask = mSlots.size() - 1;
    for (uint32_t id = 1; id < mTexts.size(); ++id) {
        size_t slot = mTexts[id].hash & mMask;
        while (mSlots[slot] != 0) slot = (slot + 1) & mMask;
        mSlots[slot] = id;
    }
}

std::string_view ListboxTextTable::keep(std::string_view text) {
    if (mBlocks.empty() || text.size() > room(mBlocks.back())) {
        mBlocks.emplace_back();
        mBlocks.back().reserve(std::max(kBlock, text.size()));
    }
    std::vector<char>& block = mBlocks.back();
    // A block never grows past the room it was made with: growing would
    // move it, and with it every text already viewed in it.
    if (text.size() > room(block))
        throw OutOfBoundsException("A text of the list does not fit in its block.");
    const size_t at = block.size();
    block.insert(block.end(), text.begin(), text.end());
    return {block.data() + at, text.size()};
}

}  // namespace platform
