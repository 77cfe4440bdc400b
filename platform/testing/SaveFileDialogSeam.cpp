/*
 * Queues one answer and one script for the save dialog hooks, and records the default name each
 * call offers. The answer hook uses a queued path or cancel first; with neither queued, in test
 * mode and with no script, it reports a failure and cancels, and else it answers false so the real
 * dialog runs through run, which takes the script once.
 */
#include "platform/testing/SaveFileDialogSeam.h"

#include <QDialog>

#include "platform/testing/PrintDialogDriver.h"
#include "platform/testing/TestSeams.h"

namespace platform {

namespace {
// The next answer: a path, or an empty optional for cancel.
std::optional<std::optional<std::string>> sNextAnswer;
PrintDialogDriver::Script sNextScript;
int sAnsweredCount = 0;
std::string sLastDefaultName;

// The first argument is ignored; the default name is recorded before any branch, so it is kept for
// scripted, failed and real dialogs alike.
bool answer(const std::string&, const std::string& defaultName, std::optional<std::string>& path) {
    sLastDefaultName = defaultName;
    if (sNextAnswer) {
        path = *sNextAnswer;
        sNextAnswer.reset();
        ++sAnsweredCount;
        return true;
    }
    if (!sNextScript && TestSeams::TestMode()) {
        TestSeams::ReportFailure("A save dialog was shown without a next answer.");
        path.reset();
        return true;
    }
    return false;
}

int run(QDialog& dialog) {
    PrintDialogDriver::Script script = std::move(sNextScript);
    // Cleared explicitly, since a moved-from std::function has no specified state; each script
    // serves one dialog.
    sNextScript = nullptr;
    return script ? PrintDialogDriver::Exec(dialog, script) : dialog.exec();
}
}  // namespace

void SaveFileDialogSeam::SetNextAnswer(const std::string& path) {
    TestSeams::Install();
    sNextAnswer = std::optional<std::string>(path);
}

void SaveFileDialogSeam::SetNextAnswerCancel() {
    TestSeams::Install();
    sNextAnswer = std::optional<std::string>();
}

void SaveFileDialogSeam::SetNextDialogScript(std::function<void(PrintDialogDriver&)> script) {
    TestSeams::Install();
    sNextScript = std::move(script);
}

int SaveFileDialogSeam::AnsweredCount() { return sAnsweredCount; }

std::string SaveFileDialogSeam::LastDefaultName() { return sLastDefaultName; }

void SaveFileDialogSeam::Reset() {
    sNextAnswer.reset();
    sNextScript = nullptr;
    sAnsweredCount = 0;
    sLastDefaultName.clear();
}

void SaveFileDialogSeam::InstallInto(DialogHooks::Hooks& hooks) {
    hooks.saveFile = answer;
    hooks.runSaveDialog = run;
}

}  // namespace platform
