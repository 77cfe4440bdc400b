#pragma once
// Test-only: a record of every MsgBox alert. In test mode, or after
// SetSuppressed(true), no alert is shown and MsgBox returns at once.
#include <string>
#include <vector>

#include "platform/DialogHooks.h"

namespace platform {

class MsgBoxSeam {
public:
    static const std::vector<std::string>& Texts();
    // The window title of each alert (the application's Name), in order.
    static const std::vector<std::string>& Titles();
    // For each alert, whether it was shown under the busy cursor or window
    // (platform/Busy.h).
    static const std::vector<bool>& Busy();
    static void SetSuppressed(bool suppressed);
    static void Reset();

    // TestSeams::Install's use.
    static void InstallInto(DialogHooks::Hooks& hooks);
};

}  // namespace platform
