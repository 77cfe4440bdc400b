/*
 * Moves rows one place at a time inside the fixed blocks: insert appends, then shifts later rows
 * up; erase shifts them down and frees an emptied last block.
 */
#include "platform/ListboxRowStore.h"

namespace platform {

void ListboxRowStore::insert(size_t at, const ListRow& row) {
    push_back(row);
    for (size_t i = mCount - 1; i > at; --i) (*this)[i] = (*this)[i - 1];
    (*this)[at] = row;
}

void ListboxRowStore::erase(size_t at) {
    for (size_t i = at; i + 1 < mCount; ++i) (*this)[i] = (*this)[i + 1];
    --mCount;
    if (mBlocks.size() > (mCount + kMask) >> kShift) mBlocks.pop_back();
}

void ListboxRowStore::clear() {
    mBlocks.clear();
    mCount = 0;
}

}  // namespace platform
