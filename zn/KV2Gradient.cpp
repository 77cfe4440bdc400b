#include "zn/KV2Gradient.h"

#include "platform/Text.h"

std::vector<uint32_t> KV2Gradient::Steps(int32_t n) {
    std::vector<uint32_t> colors;
    if (n <= 0) return colors;
    colors.reserve(size_t(n));
    auto channel = [](uint32_t color, int shift) { return int((color >> shift) & 0xFF); };
    for (int32_t i = 0; i < n; ++i) {
        const double a = double(n - i) / double(n);
        const double b = double(i) / double(n);
        uint32_t rgb = 0;
        for (int shift : {16, 8, 0}) {
            const double s = channel(StartColor, shift), e = channel(EndColor, shift);
            const int32_t v = platform::ToInt32(e * b + s * a);
            rgb |= uint32_t(v & 0xFF) << shift;
        }
        colors.push_back(rgb);
    }
    return colors;
}
