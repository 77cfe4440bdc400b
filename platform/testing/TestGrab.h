#pragma once
// Test seam: what a control shows on screen, read back pixel by pixel, so
// headless tests can check drawing (a list's row tint) without Qt.
#include <cstdint>

namespace platform {

class Control;

namespace TestGrab {

// Renders the control as it would appear now and gives the colour
// (0xRRGGBB) at a point in control coordinates; 0 outside the control.
uint32_t PixelAt(Control& control, int x, int y);

}  // namespace TestGrab
}  // namespace platform
