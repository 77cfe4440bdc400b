/*
 * Gives microseconds from an installed hook when it answers, else from steady_clock, which never
 * runs backward.
 */
#include "platform/Microseconds.h"

#include <chrono>

#include "platform/SystemHooks.h"

namespace platform {

double Microseconds() {
    if (const auto& hook = SystemHooks::Installed().microseconds) {
        double value = 0;
        // A hook that returns false falls back to the clock.
        if (hook(value)) return value;
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

}  // namespace platform
