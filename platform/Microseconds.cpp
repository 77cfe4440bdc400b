#include "platform/Microseconds.h"

#include <atomic>
#include <chrono>

namespace platform {

namespace {
std::atomic<bool> gFixed{false};
std::atomic<double> gFixedValue{0.0};
}  // namespace

double Microseconds() {
    if (gFixed.load()) return gFixedValue.load();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void SetMicroseconds(double value) {
    gFixedValue.store(value);
    gFixed.store(true);
}

void ResetMicroseconds() {
    gFixed.store(false);
}

}  // namespace platform
