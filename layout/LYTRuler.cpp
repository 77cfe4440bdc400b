/*
 * Multiplies or divides by the axis's pixels per inch; for example 0.5 inch at 300 gives 150
 * pixels.
 */
#include "layout/LYTRuler.h"

double LYTRuler::inchesToPixels(double value, int32_t axis) const {
    if (axis == 1) return value * horizontalResolution;
    if (axis == 2) return value * verticalResolution;
    return 0.0;
}

double LYTRuler::pixelsToInches(double value, int32_t axis) const {
    if (axis == 1) return value / horizontalResolution;
    if (axis == 2) return value / verticalResolution;
    return 0.0;
}
