#pragma once
// A microsecond clock that only moves forward (monotonic, from an
// arbitrary start), unless a hook answers it (platform/SystemHooks.h).
namespace platform {

double Microseconds();

}  // namespace platform
