#pragma once
// Converts layout lengths (inches) to device pixels and back, per axis:
// 1 horizontal, 2 vertical; any other axis code converts to 0.0.
#include <cstdint>

class LYTRuler {
public:
    virtual ~LYTRuler() = default;

    double verticalResolution = 72.0;
    double horizontalResolution = 72.0;

    virtual double inchesToPixels(double value, int32_t axis) const;
    virtual double pixelsToInches(double value, int32_t axis) const;
};
