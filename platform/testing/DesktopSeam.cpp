/*
 * Counts beeps and records URLs in file-level state, read by the hooks that InstallInto hands
 * over; Reset clears both and turns real opening off.
 */
#include "platform/testing/DesktopSeam.h"

#include "platform/testing/TestSeams.h"

namespace platform {

namespace {
int gBeeps = 0;
std::vector<std::string> gURLs;
bool gReal = false;

// Counted even outside test mode.
bool beep() {
    ++gBeeps;
    return TestSeams::TestMode();
}

bool showURL(const std::string& url) {
    // Nothing is recorded outside test mode or while real opening is on.
    if (!TestSeams::TestMode() || gReal) return false;
    gURLs.push_back(url);
    return true;
}
}  // namespace

void DesktopSeam::Reset() {
    gBeeps = 0;
    gURLs.clear();
    gReal = false;
}

void DesktopSeam::SetOpenURLsForReal(bool real) {
    TestSeams::Install();
    gReal = real;
}

void DesktopSeam::InstallInto(SystemHooks::Hooks& hooks) {
    hooks.beep = beep;
    hooks.showURL = showURL;
}

int BeepCount() { return gBeeps; }
void ResetBeepCount() { gBeeps = 0; }

const std::vector<std::string>& ShownURLs() { return gURLs; }
void ClearShownURLs() { gURLs.clear(); }

}  // namespace platform
