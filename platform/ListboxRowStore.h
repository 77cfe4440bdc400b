#pragma once
// Private to platform/: the rows of a Listbox, in the fixed-size form the
// list keeps them in, and the block store that holds them. Free of Qt, so
// that a test can use it alone.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// One row, of a fixed size (32 bytes, as small as its values allow: a long
// list touches every byte of its rows at each refill): no allocation of its
// own. A value row holds its values, its texts by number in the model's
// table of texts. An ordinary row holds its cells in the model's table of
// ordinary rows: its first text is kOrdinary, its second the number of its
// cells there (counted from 1). Plain data: made with ListRow{}.
struct ListRow {
    static constexpr uint32_t kOrdinary = UINT32_MAX;  // never a text's number
    int64_t number;
    int32_t smallNumber;
    int32_t key;
    uint32_t texts[4];

    uint32_t cells() const { return texts[0] == kOrdinary ? texts[1] : 0; }
    void setCells(uint32_t cells) {
        texts[0] = kOrdinary;
        texts[1] = cells;
    }
};
static_assert(sizeof(ListRow) == 32);

// The rows, in large blocks that never move: a long list grows without
// copying its rows (so filling it never holds them twice) and with one
// allocation per 16,384 rows. Reading and appending stay inline: a refill
// does them once per row.
class ListboxRowStore {
public:
    size_t size() const { return mCount; }
    ListRow& operator[](size_t row) { return mBlocks[row >> kShift][row & kMask]; }
    const ListRow& operator[](size_t row) const { return mBlocks[row >> kShift][row & kMask]; }
    void push_back(const ListRow& row) {
        if ((mCount >> kShift) == mBlocks.size())
            mBlocks.push_back(std::make_unique_for_overwrite<ListRow[]>(size_t{1} << kShift));
        (*this)[mCount++] = row;
    }
    void insert(size_t at, const ListRow& row);
    void erase(size_t at);
    void clear();

private:
    static constexpr size_t kShift = 14;
    static constexpr size_t kMask = (size_t{1} << kShift) - 1;
    std::vector<std::unique_ptr<ListRow[]>> mBlocks;
    size_t mCount = 0;
};

}  // namespace platform
