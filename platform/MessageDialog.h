#pragma once
// A dialog with a message, an explanation and up to three buttons (action,
// cancel, alternate). ShowModal blocks until a button is pressed and gives
// that button.
//
// Where Qt runs offscreen nobody can answer: the dialog is not shown, its
// message goes to stderr and the cancel button (else the action button) is
// pressed. A hook may answer in the user's place, or run the real dialog
// itself (platform/DialogHooks.h).
#include <memory>
#include <string>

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
    // The buttons, as an answer given in the user's place.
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

    // The answer taken where nobody can answer: the cancel button when it
    // is shown, else the action button.
    Answer SafeAnswer() const;

private:
    std::shared_ptr<MessageDialogButton> show(Window* parent);
    std::shared_ptr<MessageDialogButton> buttonFor(Answer answer) const;
};

}  // namespace platform
