#pragma once
// Test-only: the one switchboard for the framework's test seams. Install puts
// every seam in place as the framework's hooks (platform/DialogHooks.h,
// platform/SystemHooks.h, and the watch on the step names the program passes
// to platform/FileHooks.h); it is idempotent, and each seam's setters call it,
// so a benchmark that only queues an answer needs nothing more. Headless
// tests turn on test mode (no browser is opened, no beep sounds, a dialog,
// menu or sheet that nothing answers is an error instead of a hang), route
// seam failures into the test framework, and reset every seam before each
// test.
#include <functional>
#include <string>

namespace platform::TestSeams {

// Installs every seam as the framework's hooks, once.
void Install();

// Test mode: set once by the test host before any test runs (installs the
// seams too).
void EnableTestMode();
bool TestMode();

// A seam that sees a test go wrong (a sheet left open by its script, a
// dialog shown with no answer) reports it here. The test host installs a
// handler that fails the running test; without one the text goes to stderr.
// Answers the handler it replaced.
std::function<void(const std::string&)> SetFailureHandler(
    std::function<void(const std::string&)> handler);
void ReportFailure(const std::string& message);

// ResetAll, which the test host calls before each test, makes every seam
// forget its state (answers, records, the fixed clock, the time limit),
// forgets a quit request, restores the database busy timeout, and runs
// every reset registered here.
void RegisterReset(std::function<void()> reset);
void ResetAll();

}  // namespace platform::TestSeams
