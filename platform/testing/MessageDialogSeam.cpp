/*
 * Answers and records message dialogs for tests. One FIFO holds both queued answers and gestures.
 * answer, the message hook, records each dialog, then takes the front entry. A queued answer ends
 * the call there; a gesture is parked in gGesture for runDialog, the runMessageDialog hook, which
 * shows the dialog and makes the gesture inside its exec. The SetNext functions install the seams
 * first, and Reset empties every piece of state.
 */
#include "platform/testing/MessageDialogSeam.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <optional>
#include <variant>

#include "platform/testing/TestGrab.h"
#include "platform/testing/TestSeams.h"

namespace platform {

namespace {
using Gesture = MessageDialogSeam::Gesture;
// Answers and gestures share one queue, so they are consumed one per dialog in the order they were
// set.
std::deque<std::variant<MessageDialog::Answer, Gesture>> gAnswers;
std::vector<MessageDialogSeam::Shown> gShown;
int gUnanswered = 0;
// The gesture for the dialog that is about to be shown for real.
std::optional<Gesture> gGesture;

bool offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

bool answer(const MessageDialog& dialog, const DialogHooks::Hooks::MessageShown& shown,
            MessageDialog::Answer& answer) {
    // The record is made before any answer is chosen, so answered, unanswered and gesture dialogs
    // all appear in ShownDialogs; busy is true when either the busy cursor or a busy window text
    // is up.
    MessageDialogSeam::Shown record{shown.message, shown.explanation, {}, shown.title,
                                    TestGrab::BusyCursorShown() || !TestGrab::BusyWindowText().empty(), {}, {}};
    // In the order the dialog adds them, so that where two are marked the
    // one the dialog keeps is recorded.
    for (const auto& button : {dialog.ActionButton, dialog.AlternateActionButton, dialog.CancelButton}) {
        // Absent or hidden buttons are left out of the captions and cannot become the default or
        // cancel button recorded.
        if (!button || !button->Visible) continue;
        record.buttons.push_back(button->Caption);
        if (button->Default) record.defaultButton = button->Caption;
        if (button->Cancel) record.cancelButton = button->Caption;
    }
    gShown.push_back(record);

    if (!gAnswers.empty()) {
        const auto next = gAnswers.front();
        gAnswers.pop_front();
        if (const auto* gesture = std::get_if<Gesture>(&next)) {
            gGesture = *gesture;
            return false;  // shown for real: runDialog makes the gesture
        }
        answer = std::get<MessageDialog::Answer>(next);
        return true;
    }
    // Returning true tells the caller to show nothing and take the answer set here.
    if (TestSeams::TestMode()) {
        ++gUnanswered;
        TestSeams::ReportFailure("A message dialog was shown with no answer queued: \"" + dialog.Message + "\"");
        answer = dialog.SafeAnswer();
        return true;
    }
    // Offscreen the dialog itself takes the safe way out.
    if (offscreen()) ++gUnanswered;
    // False: the caller shows the dialog as usual.
    return false;
}

void sendKey(QWidget* target, int key, const QString& text) {
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    // The key press may close and delete the target; the guard then skips the release instead of
    // sending it to a freed widget.
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Shows the dialog (exec) and makes the gesture inside its modal loop, once
// it stands as the user sees it.
bool runDialog(QDialog& dialog) {
    // With no gesture pending the caller runs the dialog its own way.
    if (!gGesture) return false;
    const Gesture gesture = *gGesture;
    gGesture.reset();
    QPointer<QDialog> guard(&dialog);
    // Posted with the dialog as context, so it runs inside exec's loop and is dropped if the
    // dialog is gone. The key goes to the focus widget, so the focused or default button handles
    // it as it would for a user.
    QTimer::singleShot(0, &dialog, [guard, gesture] {
        if (!guard) return;
        QWidget* focus = guard->focusWidget();
        QWidget* target = focus ? focus : guard.data();
        switch (gesture) {
        case Gesture::Return: sendKey(target, Qt::Key_Return, QStringLiteral("\r")); break;
        case Gesture::Escape: sendKey(target, Qt::Key_Escape, QStringLiteral("\x1b")); break;
        case Gesture::CloseBox: guard->close(); break;
        }
        // A dialog still open after the gesture is rejected, so exec returns and the test fails
        // instead of hanging.
        if (guard && guard->isVisible()) {
            TestSeams::ReportFailure("The message dialog stayed open after the user's gesture.");
            guard->reject();
        }
    });
    dialog.exec();
    return true;
}
}  // namespace

void MessageDialogSeam::SetNextAnswer(MessageDialog::Answer answer) {
    TestSeams::Install();
    gAnswers.push_back(answer);
}
void MessageDialogSeam::SetNextGesture(Gesture gesture) {
    TestSeams::Install();
    gAnswers.push_back(gesture);
}
const std::vector<MessageDialogSeam::Shown>& MessageDialogSeam::ShownDialogs() { return gShown; }
int MessageDialogSeam::UnansweredCount() { return gUnanswered; }

void MessageDialogSeam::Reset() {
    gAnswers.clear();
    gGesture.reset();
    gShown.clear();
    gUnanswered = 0;
}

void MessageDialogSeam::InstallInto(DialogHooks::Hooks& hooks) {
    hooks.message = answer;
    hooks.runMessageDialog = runDialog;
}

}  // namespace platform
