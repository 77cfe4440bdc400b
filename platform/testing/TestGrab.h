#pragma once
// Test seam: what a control shows on screen, read back pixel by pixel, so
// headless tests can check drawing (a list's row tint) without Qt.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class Control;

namespace TestGrab {

// Renders the control as it would appear now and gives the colour
// (0xRRGGBB) at a point in control coordinates; 0 outside the control.
uint32_t PixelAt(Control& control, int x, int y);

// The colours of the points from (left, top) up to but not including
// (right, bottom), every `step` points, row by row, from one rendering of
// the control: for checks over an area, where a rendering per point would
// be slow.
std::vector<uint32_t> PixelsIn(Control& control, int left, int top, int right, int bottom, int step);

// Whether the application shows the busy cursor now (platform/Busy.h).
bool BusyCursorShown();
// The message of the busy window now on the screen (shown, and exposed by
// the window system, which has it drawn; on a real window system, the
// screen shows it as it draws itself), or "" when none is.
std::string BusyWindowText();
// The title of the busy window now shown, or "" when none is.
std::string BusyWindowTitle();

}  // namespace TestGrab
}  // namespace platform
