#pragma once
// Test-only: a record of every MsgBox alert. In test mode, or after
// SetSuppressed(true), no alert is shown and MsgBox returns at once.
#include <functional>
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

    // Has the next alert shown for real (offscreen too, and in test mode),
    // and runs `whileShown` from inside its modal loop once it is up, as
    // the user meets it there. The script must close the alert (a click on
    // its button); one it leaves open is closed after it and reported as a
    // test failure. Scripts run in the order queued, one alert each.
    static void ShowNext(std::function<void()> whileShown);
    // The alerts shown now.
    static int Showing();
    // Whether the alert the program waits on (the one shown last) lies in
    // front where its button is, as the window system stacks the windows,
    // and has the keyboard.
    static bool InFront();
    // A click where the button of the alert the program waits on lies on
    // the screen, delivered as the window system delivers it: to the window
    // that lies in front at that point.
    static void ClickButton();

    // TestSeams::Install's use.
    static void InstallInto(DialogHooks::Hooks& hooks);
};

}  // namespace platform
