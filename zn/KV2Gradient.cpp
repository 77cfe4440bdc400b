#include "zn/KV2Gradient.h"

#include <cstddef>

std::vector<uint32_t> KV2Gradient::Steps(int32_t n) {
    std::vector<uint32_t> colors;
    if (n <= 0) return colors;
    colors.reserve(std::size_t(n));
    auto channel = [](uint32_t color, int shift) { return int64_t((color >> shift) & 0xFF); };
    for (int32_t i = 0; i < n; ++i) {
        uint32_t rgb = 0;
        for (int shift : {16, 8, 0}) {
            const int64_t s = channel(StartColor, shift), e = channel(EndColor, shift);
            // (s * (n - i) + e * i) / n, exactly, in integers: weights taken
            // as rounded reals first would sum to just under 1, so a flat
            // ramp (equal ends) would drop a level on every line but the
            // first. The quotient truncates toward zero (it is never
            // negative), as the platform's real-to-integer conversion does.
            const int64_t v = (s * (int64_t(n) - i) + e * i) / n;
            rgb |= uint32_t(v & 0xFF) << shift;
        }
        colors.push_back(rgb);
    }
    return colors;
}
