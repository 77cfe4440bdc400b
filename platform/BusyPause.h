#pragma once
// Private to platform/: the rest of the busy state (platform/Busy.h) that
// other parts of the framework use; the work's tick is in
// platform/BusyTick.h.
#include <functional>

namespace platform {

// An alert or dialog shown while the program is busy is shown with the
// normal cursor and without the busy window; both come back when it is
// answered. Made before the dialog's hook runs, so a test sees what the user
// sees.
class BusyPause {
public:
    BusyPause();
    ~BusyPause();
    BusyPause(const BusyPause&) = delete;
    BusyPause& operator=(const BusyPause&) = delete;

private:
    bool mPaused = false;
};

// Whether the work's tick is handling the window system's events at this
// moment: the program's code is not to run then (platform::Dispatch declines
// it, and the windows are drawn again once the work is done).
bool BusyHandlingWindowSystem();
// Notes that something of the program was declined meanwhile.
void BusyDeclined();

// Runs `call` from the event loop once no Busy is alive: posted at once when
// none is, else when the last one ends (in the order they came).
void AfterBusy(std::function<void()> call);

// A wait for another program's lock, `waited` microseconds into it, from
// each retry of the wait: after a moment it shows the busy cursor (and,
// after a second more, the window), which stay until the program is back in
// its event loop (the command that waited is done) or the wait gives up.
void BusyWaitingForLock(double waited);
// The wait has given up: what it showed goes at once.
void BusyLockWaitEnded();

}  // namespace platform
