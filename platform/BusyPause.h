#pragma once
// Private to platform/: an alert or dialog shown while the program is busy
// (platform/Busy.h) is shown with the normal cursor and without the busy
// window; both come back when it is answered. Made before the dialog's hook
// runs, so a test sees what the user sees.
namespace platform {

class BusyPause {
public:
    BusyPause();
    ~BusyPause();
    BusyPause(const BusyPause&) = delete;
    BusyPause& operator=(const BusyPause&) = delete;

private:
    bool mPaused = false;
};

// The work's way to keep the busy cursor and window up: called often from
// inside long work; does nothing unless a Busy is alive and not paused.
void BusyTick();

}  // namespace platform
