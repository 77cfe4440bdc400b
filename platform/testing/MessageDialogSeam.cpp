#include "platform/testing/MessageDialogSeam.h"

#include <QGuiApplication>

#include <deque>

#include "platform/testing/TestGrab.h"
#include "platform/testing/TestSeams.h"

namespace platform {

namespace {
std::deque<MessageDialog::Answer> gAnswers;
std::vector<MessageDialogSeam::Shown> gShown;
int gUnanswered = 0;

bool offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

bool answer(const MessageDialog& dialog, const DialogHooks::Hooks::MessageShown& shown,
            MessageDialog::Answer& answer) {
    MessageDialogSeam::Shown record{shown.message, shown.explanation, {}, shown.title,
                                    TestGrab::BusyCursorShown() || !TestGrab::BusyWindowText().empty()};
    for (const auto& button : {dialog.ActionButton, dialog.AlternateActionButton, dialog.CancelButton})
        if (button && button->Visible) record.buttons.push_back(button->Caption);
    gShown.push_back(record);

    if (!gAnswers.empty()) {
        answer = gAnswers.front();
        gAnswers.pop_front();
        return true;
    }
    if (TestSeams::TestMode()) {
        ++gUnanswered;
        TestSeams::ReportFailure("A message dialog was shown with no answer queued: \"" + dialog.Message + "\"");
        answer = dialog.SafeAnswer();
        return true;
    }
    // Offscreen the dialog itself takes the safe way out.
    if (offscreen()) ++gUnanswered;
    return false;
}
}  // namespace

void MessageDialogSeam::SetNextAnswer(MessageDialog::Answer answer) {
    TestSeams::Install();
    gAnswers.push_back(answer);
}
const std::vector<MessageDialogSeam::Shown>& MessageDialogSeam::ShownDialogs() { return gShown; }
int MessageDialogSeam::UnansweredCount() { return gUnanswered; }

void MessageDialogSeam::Reset() {
    gAnswers.clear();
    gShown.clear();
    gUnanswered = 0;
}

void MessageDialogSeam::InstallInto(DialogHooks::Hooks& hooks) { hooks.message = answer; }

}  // namespace platform
