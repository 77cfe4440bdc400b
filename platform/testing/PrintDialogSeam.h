#pragma once
// Test-only: answers for OpenPrinterDialog. The next call either shows
// nothing and cancels or prints to a PDF file, or shows the real dialog and
// runs a script inside it (PrintDialogDriver). In test mode a call with
// neither set fails the running test and cancels.
#include <functional>
#include <string>

#include "platform/DialogHooks.h"

namespace platform {

class PrintDialogDriver;

class PrintDialogSeam {
public:
    // The next call shows nothing and either cancels or prints to the given
    // PDF file (every page once).
    static void SetNextAnswerCancel();
    static void SetNextAnswerPDF(const std::string& path);
    // The next call shows the real dialog and runs script inside it.
    static void SetNextDialogScript(std::function<void(PrintDialogDriver&)> script);
    // How many print dialogs were answered through the answer seam.
    static int AnsweredCount();
    static void Reset();

    // TestSeams::Install's use.
    static void InstallInto(DialogHooks::Hooks& hooks);
};

}  // namespace platform
