#pragma once
// Points where a test build of the program watches and steers a launch
// (see platform/testing/LaunchSeam.h, which is linked into that build only). The
// shipped program installs no hooks, and then every call here does nothing.
#include <functional>
#include <string>

namespace platform::LaunchHooks {

struct Hooks {
    // Runs something else in place of the program; true when it did, with
    // its exit code.
    std::function<bool(int& exitCode)> runInstead;
    std::function<void()> beforeLaunch;  // before the launch events
    std::function<void()> afterLaunch;   // after the launch events
    std::function<void(int exitCode)> atExit;  // when the event loop has ended
    std::function<void(const std::string& title)> windowShown;
    // after the running program has answered a later launch
    std::function<void()> afterLaterLaunch;
};

void Install(Hooks hooks);

// Framework use (Application::Run and AnswerLaterLaunch, Window::Show).
bool RunInstead(int& exitCode);
void BeforeLaunch();
void AfterLaunch();
void AtExit(int exitCode);
void WindowShown(const std::string& title);
void AfterLaterLaunch();

}  // namespace platform::LaunchHooks
