#pragma once
// Test-only: answers for PrinterSetup::PageSetupDialog. The next call either
// shows nothing (accepting after a change to the settings, or cancelling),
// or shows the real dialog and runs a script inside it (PrintDialogDriver).
// In test mode a call with neither set fails the running test and cancels.
#include <functional>

#include "platform/DialogHooks.h"

namespace platform {

class PrintDialogDriver;

class PrinterSetupSeam {
public:
    // The next PageSetupDialog shows nothing; with accept it first runs
    // change on the settings (a person picking paper) and answers true,
    // else answers false leaving the settings alone.
    static void SetNextPageSetupAnswer(bool accept, std::function<void(PrinterSetup&)> change = {});
    // How many page setup dialogs were answered through the seam.
    static int PageSetupDialogCount();
    // The next PageSetupDialog shows the real dialog and runs script inside
    // it, to set its widgets and push its buttons.
    static void SetNextPageSetupScript(std::function<void(PrintDialogDriver&)> script);
    static void Reset();

    // TestSeams::Install's use.
    static void InstallInto(DialogHooks::Hooks& hooks);
};

}  // namespace platform
