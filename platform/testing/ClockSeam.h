#pragma once
// Test-only: a settable clock and locale. The reset between tests returns
// every one of them to the system's.
#include <optional>
#include <string>
#include <vector>

#include "platform/Date.h"
#include "platform/SystemHooks.h"

namespace platform {

class ClockSeam {
public:
    // Fixes the clock that Date() reads; std::nullopt returns to the system
    // clock.
    static void SetTestNow(std::optional<Date> now);
    // Makes dates and numbers use the named locale ("en_US", "de_DE"); an
    // empty name returns to the system locale.
    static void SetLocaleName(const std::string& name);
    // Every locale Qt offers, each by a name that SetLocaleName takes back
    // to that locale ("ff_Adlm_GN": language, script and territory).
    static std::vector<std::string> LocaleNames();
    static void Reset();

    // TestSeams::Install's use.
    static void InstallInto(SystemHooks::Hooks& hooks);
};

// From now on Microseconds() answers `value` until the next SetMicroseconds
// or ResetMicroseconds.
void SetMicroseconds(double value);
// Back to the real clock.
void ResetMicroseconds();

}  // namespace platform
