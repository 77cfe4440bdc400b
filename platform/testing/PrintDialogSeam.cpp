/*
 * Holds one queued answer and one queued script for the print dialog hooks. The answer hook uses a
 * queued answer first; otherwise, in test mode with no script queued, it reports a failure and
 * cancels, and else it leaves the real dialog to run, where run takes the script once.
 */
#include "platform/testing/PrintDialogSeam.h"

#include <QDialog>

#include <optional>

#include "platform/testing/PrintDialogDriver.h"
#include "platform/testing/TestSeams.h"

namespace platform {

namespace {
// The next answer: a PDF file, or an empty optional for cancel.
std::optional<std::optional<std::string>> sNextAnswer;
PrintDialogDriver::Script sNextScript;
int sAnsweredCount = 0;

// Answers true once it has filled pdfPath itself; a queued answer wins over a queued script, which
// then waits for a later dialog.
bool answer(std::optional<std::string>& pdfPath) {
    if (sNextAnswer) {
        pdfPath = *sNextAnswer;
        sNextAnswer.reset();
        ++sAnsweredCount;
        return true;
    }
    if (!sNextScript && TestSeams::TestMode()) {
        TestSeams::ReportFailure("A print dialog was shown without a next answer.");
        pdfPath.reset();
        return true;
    }
    return false;
}

int run(QDialog& dialog) {
    PrintDialogDriver::Script script = std::move(sNextScript);
    // A moved-from std::function has no specified state, so it is cleared explicitly to make the
    // script run only once.
    sNextScript = nullptr;
    return script ? PrintDialogDriver::Exec(dialog, script) : dialog.exec();
}
}  // namespace

void PrintDialogSeam::SetNextAnswerCancel() {
    TestSeams::Install();
    sNextAnswer = std::optional<std::string>();
}

void PrintDialogSeam::SetNextAnswerPDF(const std::string& path) {
    TestSeams::Install();
    sNextAnswer = std::optional<std::string>(path);
}

void PrintDialogSeam::SetNextDialogScript(std::function<void(PrintDialogDriver&)> script) {
    TestSeams::Install();
    sNextScript = std::move(script);
}

int PrintDialogSeam::AnsweredCount() { return sAnsweredCount; }

void PrintDialogSeam::Reset() {
    sNextAnswer.reset();
    sNextScript = nullptr;
    sAnsweredCount = 0;
}

void PrintDialogSeam::InstallInto(DialogHooks::Hooks& hooks) {
    hooks.print = answer;
    hooks.runPrintDialog = run;
}

}  // namespace platform
