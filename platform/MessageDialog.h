#pragma once
// A dialog with a message, an explanation and up to three buttons (action,
// cancel, alternate). ShowModal blocks until a button is pressed and gives
// that button.
//
// Test seam: SetNextAnswer queues which button the next ShowModal or
// ShowModalWithin presses; that call then shows nothing. Every dialog shown
// (answered or not) is recorded. In test mode, or where Qt runs offscreen,
// a dialog with no answer queued is not shown either: the cancel button
// (else the action button) is pressed and UnansweredCount grows; in test
// mode the running test also fails (TestSeams::ReportFailure), so a
// forgotten answer fails a test instead of hanging it. Outside test mode an
// unanswered offscreen dialog writes its message to stderr.
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Window;

class MessageDialogButton {
public:
    std::string Caption;
    bool Default = false;
    bool Cancel = false;
    bool Visible = false;
};

class MessageDialog {
public:
    enum IconKind { GraphicsNote = 0, GraphicsCaution = 1, GraphicsStop = 2, GraphicsQuestion = 3 };
    enum class Answer { Action, Cancel, Alternate };

    // The action button reads "OK" and is visible and default; the cancel
    // button reads "Cancel" and the alternate "Don't Save", both hidden.
    MessageDialog();

    // The window title; empty: the application's Name.
    std::string Title;
    std::string Message;
    std::string Explanation;
    int Icon = GraphicsNote;
    std::shared_ptr<MessageDialogButton> ActionButton;
    std::shared_ptr<MessageDialogButton> CancelButton;
    std::shared_ptr<MessageDialogButton> AlternateActionButton;

    // Application-modal.
    std::shared_ptr<MessageDialogButton> ShowModal();
    // Modal over `parent` (nil: as ShowModal).
    std::shared_ptr<MessageDialogButton> ShowModalWithin(Window* parent);

    // ---- test seam ----
    struct Shown {
        std::string message;
        std::string explanation;
        std::vector<std::string> buttons;  // captions of the visible buttons
        std::string title;                 // the window title it carries
    };
    static void SetNextAnswer(Answer answer);
    static const std::vector<Shown>& ShownDialogs();
    static int UnansweredCount();
    static void ResetTestSeam();

private:
    std::shared_ptr<MessageDialogButton> show(Window* parent);
    std::shared_ptr<MessageDialogButton> buttonFor(Answer answer) const;
};

}  // namespace platform
