#pragma once
// Test-only: answers for MessageDialog and a record of every one shown.
// SetNextAnswer queues which button the next ShowModal or ShowModalWithin
// presses; that call then shows nothing. Every dialog shown (answered or not)
// is recorded. In test mode, or where Qt runs offscreen, a dialog with no
// answer queued is not shown either: the cancel button (else the action
// button) is pressed and UnansweredCount grows; in test mode the running test
// also fails (TestSeams::ReportFailure), so a forgotten answer fails a test
// instead of hanging it.
//
// SetNextGesture has the next dialog shown for real instead (offscreen too),
// made with its buttons as the user gets it, and makes the gesture in it as
// the user would: the dialog's own handling of the key or the close decides
// which button it gives.
#include <string>
#include <vector>

#include "platform/DialogHooks.h"
#include "platform/MessageDialog.h"

namespace platform {

class MessageDialogSeam {
public:
    // What the dialog's window carries, as the user reads it.
    struct Shown {
        std::string message;
        std::string explanation;
        std::vector<std::string> buttons;  // captions of the visible buttons
        std::string title;                 // the window title it carries
        bool busy = false;  // shown under the busy cursor or window (platform/Busy.h)
        std::string defaultButton;  // the caption of the visible default button, or ""
        std::string cancelButton;   // that of the visible button marked cancel, or ""
    };
    static void SetNextAnswer(MessageDialog::Answer answer);
    // Return or Escape pressed where the keyboard focus is, or the
    // dialog's window closed.
    enum class Gesture { Return, Escape, CloseBox };
    static void SetNextGesture(Gesture gesture);
    static const std::vector<Shown>& ShownDialogs();
    static int UnansweredCount();
    static void Reset();

    // TestSeams::Install's use.
    static void InstallInto(DialogHooks::Hooks& hooks);
};

}  // namespace platform
