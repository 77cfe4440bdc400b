#pragma once
// Test-only: a count of Beep calls and a record of ShowURL calls. In test
// mode no beep sounds and no browser is opened.
#include <string>
#include <vector>

#include "platform/SystemHooks.h"

namespace platform {

class DesktopSeam {
public:
    static void Reset();
    // While on, ShowURL opens addresses as the shipped program does (the
    // desktop's opener found on PATH), for tests of what a failing opener
    // shows; nothing is recorded. The reset turns it off.
    static void SetOpenURLsForReal(bool real);

    // TestSeams::Install's use.
    static void InstallInto(SystemHooks::Hooks& hooks);
};

// Beeps since the seams were installed or the last reset.
int BeepCount();
void ResetBeepCount();

// Every address given to ShowURL in test mode, oldest first.
const std::vector<std::string>& ShownURLs();
void ClearShownURLs();

}  // namespace platform
