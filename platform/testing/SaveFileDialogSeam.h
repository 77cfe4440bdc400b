#pragma once
// Test-only: answers for SaveFileDialog::Show. The next Show either shows
// nothing and answers the path set here, or cancels, or shows the real
// dialog and runs a script inside it (PrintDialogDriver, which drives any
// dialog through its child widgets). In test mode a Show with none of these
// set fails the running test and cancels.
#include <functional>
#include <string>

#include "platform/DialogHooks.h"

namespace platform {

class PrintDialogDriver;

class SaveFileDialogSeam {
public:
    static void SetNextAnswer(const std::string& path);
    static void SetNextAnswerCancel();
    // The next Show shows the real dialog and runs script inside it.
    static void SetNextDialogScript(std::function<void(PrintDialogDriver&)> script);
    // How many dialogs were answered through the seam, and the default name
    // the last one offered.
    static int AnsweredCount();
    static std::string LastDefaultName();
    static void Reset();

    // TestSeams::Install's use.
    static void InstallInto(DialogHooks::Hooks& hooks);
};

}  // namespace platform
