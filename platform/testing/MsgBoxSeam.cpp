#include "platform/testing/MsgBoxSeam.h"

#include "platform/testing/TestGrab.h"
#include "platform/testing/TestSeams.h"

namespace platform {

namespace {
std::vector<std::string> gTexts;
std::vector<std::string> gTitles;
std::vector<bool> gBusy;
bool gSuppressed = false;

bool take(const std::string& text, const std::string& title) {
    gTexts.push_back(text);
    gTitles.push_back(title);
    gBusy.push_back(TestGrab::BusyCursorShown() || !TestGrab::BusyWindowText().empty());
    return gSuppressed || TestSeams::TestMode();
}
}  // namespace

const std::vector<std::string>& MsgBoxSeam::Texts() { return gTexts; }
const std::vector<std::string>& MsgBoxSeam::Titles() { return gTitles; }
const std::vector<bool>& MsgBoxSeam::Busy() { return gBusy; }
void MsgBoxSeam::SetSuppressed(bool suppressed) {
    TestSeams::Install();
    gSuppressed = suppressed;
}
void MsgBoxSeam::Reset() {
    gTexts.clear();
    gTitles.clear();
    gBusy.clear();
    gSuppressed = false;
}

void MsgBoxSeam::InstallInto(DialogHooks::Hooks& hooks) { hooks.alert = take; }

}  // namespace platform
