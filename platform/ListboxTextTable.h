#pragma once
// Private to platform/: the texts of a Listbox's value rows. Free of Qt, so
// that a test can use it alone.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace platform {

// The texts of value rows, each distinct text kept once (a long list
// repeats a few places, labels and purposes) in large blocks that never
// move; text 0 is the empty text. Found again through an open-addressing
// table of text numbers, which a list of 1,000,000 rows asks four times
// per row: add and its hash stay inline.
class ListboxTextTable {
public:
    ListboxTextTable() { clear(); }
    uint32_t add(std::string_view text) {
        if (text.empty()) return 0;
        const uint64_t hash = hashOf(text);
        size_t slot = hash & mMask;
        for (;; slot = (slot + 1) & mMask) {
            const uint32_t id = mSlots[slot];
            if (id == 0) break;
            const Kept& kept = mTexts[id];
            if (kept.hash == hash && kept.text == text) return id;
        }
        const auto id = static_cast<uint32_t>(mTexts.size());
        mTexts.push_back({keep(text), hash});
        mSlots[slot] = id;
        // At most half full, so that a search ends soon.
        if (mTexts.size() * 2 > mSlots.size()) grow();
        return id;
    }
    std::string_view text(uint32_t id) const { return mTexts[id].text; }
    void clear();

private:
    struct Kept {
        std::string_view text;
        uint64_t hash = 0;
    };

    static uint64_t hashOf(std::string_view text) {
        uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
        const auto mix = [&hash](uint64_t word) {
            hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
            hash ^= hash >> 31;
        };
        const char* p = text.data();
        const size_t n = text.size();
        const auto load = [p](size_t at, size_t bytes) {
            uint64_t word = 0;
            std::memcpy(&word, p + at, bytes);
            return word;
        };
        // Whole words, then the last bytes read in one piece (overlapping
        // the last word read, or in two halves for a short text): no word
        // is put together byte by byte on the stack and read back at once.
        size_t at = 0;
        for (; at + 8 <= n; at += 8) mix(load(at, 8));
        if (at < n) {
            if (n >= 8)
                mix(load(n - 8, 8));
            else if (n >= 4)
                mix(load(0, 4) << 32 | load(n - 4, 4));
            else
                mix(uint64_t(uint8_t(p[0])) << 16 | uint64_t(uint8_t(p[n / 2])) << 8 | uint8_t(p[n - 1]));
        }
        // The table takes the low bits, which the multiplications above fill
        // from below only: texts that differ in their last bytes ("Place 12",
        // "Place 13") must still land apart.
        hash ^= hash >> 32;
        hash *= 0xD6E8FEB86659FD93ull;
        return hash ^ (hash >> 32);
    }
    void grow();
    std::string_view keep(std::string_view text);
    static size_t room(const std::vector<char>& block) { return block.capacity() - block.size(); }

    static constexpr size_t kBlock = size_t{64} << 10;
    std::vector<Kept> mTexts;
    std::vector<uint32_t> mSlots;  // text numbers; 0: a free slot
    size_t mMask = 0;
    std::vector<std::vector<char>> mBlocks;
};

}  // namespace platform
