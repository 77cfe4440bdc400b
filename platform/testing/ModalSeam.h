#pragma once
// Test-only: scripts for sheets. A script pushed here runs inside the modal
// loop of the next Window::ShowModalWithin, with the sheet's real controls
// (type into them, push their buttons). The script must leave the sheet
// closed; a sheet that is still open afterwards is closed and reported as a
// test failure (TestSeams::ReportFailure). In test mode a sheet shown with
// no script waiting is reported and closed at once instead of blocking.
// Scripts run in the order pushed, so nested sheets take the next one.
//
// In test mode a sheet's modal loop also has a time limit, counted from
// its show: a sheet still open then (a close its window refuses, a script
// waiting for something that never comes, a loop whose end was lost) is
// reported and closed, so a broken sheet fails its test within seconds
// instead of blocking the run.
#include <functional>

#include "platform/DialogHooks.h"

namespace platform {

class Window;

class ModalSeam {
public:
    using Script = std::function<void(Window& sheet)>;
    static void Push(Script script);
    static bool HasPending();
    static void Clear();
    // The time limit in milliseconds (a few seconds unless set; the reset
    // between tests restores it).
    static int TimeLimit();
    static void TimeLimit(int milliseconds);
    // Forgets the scripts and restores the time limit.
    static void Reset();

    // TestSeams::Install's use.
    static void InstallInto(DialogHooks::Hooks& hooks);
};

}  // namespace platform
