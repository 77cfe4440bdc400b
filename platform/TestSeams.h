#pragma once
// The one switchboard for the framework's test seams. Headless tests turn on
// test mode (no browser is opened, a modal sheet without a script is an
// error instead of a hang), route seam failures into the test framework, and
// reset every seam before each test. Each seam registers its own reset here.
#include <functional>
#include <string>

namespace platform::TestSeams {

// Test mode: set once by the test host before any test runs.
void EnableTestMode();
bool TestMode();

// A seam that sees a test go wrong (a sheet left open by its script, a
// sheet shown with no script) reports it here. The test host installs a
// handler that fails the running test; without one the text goes to stderr.
// Answers the handler it replaced.
std::function<void(const std::string&)> SetFailureHandler(
    std::function<void(const std::string&)> handler);
void ReportFailure(const std::string& message);

// Seams register how to forget their state; the test host calls ResetAll
// before each test.
void RegisterReset(std::function<void()> reset);
void ResetAll();

}  // namespace platform::TestSeams
