/*
 * Holds the process-wide test state: whether test mode is on, the failure handler, the list of
 * extra resets, and the busy timeout captured at start. Install builds one dialog hook set and one
 * system hook set from every seam and installs each once. ResetAll returns each seam, the quit
 * request and the busy timeout to their starting state before each test, then runs the registered
 * resets.
 */
#include "platform/testing/TestSeams.h"

#include <cstdio>
#include <vector>

#include "platform/Application.h"
#include "platform/DialogHooks.h"
#include "platform/SQLDatabase.h"
#include "platform/SystemHooks.h"
#include "platform/testing/ClockSeam.h"
#include "platform/testing/DesktopSeam.h"
#include "platform/testing/FileFaults.h"
#include "platform/testing/MenuItemSeam.h"
#include "platform/testing/MessageDialogSeam.h"
#include "platform/testing/ModalSeam.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/PrintDialogSeam.h"
#include "platform/testing/PrinterSetupSeam.h"
#include "platform/testing/SaveFileDialogSeam.h"
#include "platform/testing/SpecialFolderSeam.h"

namespace platform::TestSeams {

namespace {
// Set only by EnableTestMode and never cleared.
bool gTestMode = false;

// Function-local statics are built on first use, so they exist whatever order other files are
// initialised in.
std::function<void(const std::string&)>& failureHandler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> all;
    return all;
}

// The busy timeout the program starts with, which tests may shorten.
int& startingBusyTimeout() {
    // Captured on the first call. Install calls it before any test can shorten the timeout, so
    // ResetAll restores the program's own default.
    static int timeout = SQLDatabase::DefaultBusyTimeout();
    return timeout;
}
}  // namespace

void Install() {
    // A second call returns at once, so seam setters can call this freely.
    static bool installed = false;
    if (installed) return;
    installed = true;
    startingBusyTimeout();
    DialogHooks::Hooks dialogs;
    MsgBoxSeam::InstallInto(dialogs);
    MessageDialogSeam::InstallInto(dialogs);
    SaveFileDialogSeam::InstallInto(dialogs);
    PrintDialogSeam::InstallInto(dialogs);
    PrinterSetupSeam::InstallInto(dialogs);
    MenuItemSeam::InstallInto(dialogs);
    ModalSeam::InstallInto(dialogs);
    DialogHooks::Install(std::move(dialogs));
    SystemHooks::Hooks system;
    ClockSeam::InstallInto(system);
    SpecialFolderSeam::InstallInto(system);
    DesktopSeam::InstallInto(system);
    SystemHooks::Install(std::move(system));
    // A step of the program that no test could name is a failure.
    FileFaults::WatchStepNames();
}

void EnableTestMode() {
    Install();
    gTestMode = true;
}
bool TestMode() { return gTestMode; }

std::function<void(const std::string&)> SetFailureHandler(
    std::function<void(const std::string&)> handler) {
    // The old handler is moved out before the new one goes in, and the caller gets it back to
    // restore later.
    auto previous = std::move(failureHandler());
    failureHandler() = std::move(handler);
    return previous;
}

void ReportFailure(const std::string& message) {
    if (failureHandler()) {
        failureHandler()(message);
    } else {
        // With no handler, the message goes to standard error followed by a newline.
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

// Nothing checks for duplicates, so a reset registered twice runs twice.
void RegisterReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void ResetAll() {
    MsgBoxSeam::Reset();
    MessageDialogSeam::Reset();
    SaveFileDialogSeam::Reset();
    PrintDialogSeam::Reset();
    PrinterSetupSeam::Reset();
    MenuItemSeam::Reset();
    ModalSeam::Reset();
    ClockSeam::Reset();
    SpecialFolderSeam::Reset();
    DesktopSeam::Reset();
    Application::ResetQuit();
    SQLDatabase::SetDefaultBusyTimeout(startingBusyTimeout());
    // Back in place should a test have put a hook of its own there.
    FileFaults::WatchStepNames();
    // Registered resets run after the seams' own resets, in the order they were registered.
    for (auto& reset : resets()) reset();
}

}  // namespace platform::TestSeams
