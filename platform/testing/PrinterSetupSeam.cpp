/*
 * Queues one page setup answer and one script for the page setup hooks. The answer hook uses a
 * queued answer first; with none, in test mode and with no script queued, it reports a failure and
 * cancels, and otherwise it answers false so the real dialog runs through run, which takes the
 * script once.
 */
#include "platform/testing/PrinterSetupSeam.h"

#include <QDialog>

#include <optional>

#include "platform/PrinterSetup.h"
#include "platform/testing/PrintDialogDriver.h"
#include "platform/testing/TestSeams.h"

namespace platform {

namespace {
// accept is what the dialog answers; change runs on the settings only when accept is set.
struct PageSetupAnswer {
    bool accept = false;
    std::function<void(PrinterSetup&)> change;
};
std::optional<PageSetupAnswer> sNextAnswer;
PrintDialogDriver::Script sNextScript;
int sAnsweredCount = 0;

bool answer(PrinterSetup& settings, bool& accepted) {
    if (sNextAnswer) {
        PageSetupAnswer next = std::move(*sNextAnswer);
        // The slot is emptied before change runs, so a change that queues a new answer keeps it;
        // cancels count as answered too.
        sNextAnswer.reset();
        ++sAnsweredCount;
        if (next.accept && next.change) next.change(settings);
        accepted = next.accept;
        return true;
    }
    if (!sNextScript && TestSeams::TestMode()) {
        TestSeams::ReportFailure("A page setup dialog was shown without a next answer.");
        accepted = false;
        return true;
    }
    return false;
}

int run(QDialog& dialog) {
    PrintDialogDriver::Script script = std::move(sNextScript);
    sNextScript = nullptr;
    return script ? PrintDialogDriver::Exec(dialog, script) : dialog.exec();
}
}  // namespace

void PrinterSetupSeam::SetNextPageSetupAnswer(bool accept, std::function<void(PrinterSetup&)> change) {
    TestSeams::Install();
    sNextAnswer = PageSetupAnswer{accept, std::move(change)};
}

int PrinterSetupSeam::PageSetupDialogCount() { return sAnsweredCount; }

void PrinterSetupSeam::SetNextPageSetupScript(std::function<void(PrintDialogDriver&)> script) {
    TestSeams::Install();
    sNextScript = std::move(script);
}

void PrinterSetupSeam::Reset() {
    sNextAnswer.reset();
    sNextScript = nullptr;
    sAnsweredCount = 0;
}

void PrinterSetupSeam::InstallInto(DialogHooks::Hooks& hooks) {
    hooks.pageSetup = answer;
    hooks.runPageSetupDialog = run;
}

}  // namespace platform
