#pragma once
// A microsecond clock that only moves forward (monotonic, from an
// arbitrary start). Tests can set it to fixed values.
namespace platform {

double Microseconds();

// Test seam: from now on Microseconds() answers `value` until the next
// SetMicroseconds or ResetMicroseconds.
void SetMicroseconds(double value);
// Back to the real clock.
void ResetMicroseconds();

}  // namespace platform
