#pragma once
// A colour ramp: n colours running evenly from StartColor towards EndColor,
// one per line of a gradient painted line by line. Colours are 0xRRGGBB.
// Shared by the toolbar and Korvel's drawing; depends on the platform only.
#include <cstdint>
#include <vector>

class KV2Gradient {
public:
    virtual ~KV2Gradient() = default;

    uint32_t StartColor = 0x000000;
    uint32_t EndColor = 0x000000;

    // n colours, the first equal to StartColor, the last one step short of
    // EndColor; empty for n <= 0.
    virtual std::vector<uint32_t> Steps(int32_t n);
};
