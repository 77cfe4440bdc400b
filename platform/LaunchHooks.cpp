/*
 * Keeps the single set of hooks in a function-local static and forwards each framework call to it.
 * A call whose hook is empty does nothing, and RunInstead then answers false.
 */
#include "platform/LaunchHooks.h"

namespace platform::LaunchHooks {

namespace {

// Built on first use, so a call made before Install finds empty hooks rather than an unbuilt
// object.
Hooks& installed() {
    static Hooks hooks;
    return hooks;
}

}  // namespace

void Install(Hooks hooks) { installed() = std::move(hooks); }

bool RunInstead(int& exitCode) {
    return installed().runInstead && installed().runInstead(exitCode);
}
void BeforeLaunch() {
    if (installed().beforeLaunch) installed().beforeLaunch();
}
void AfterLaunch() {
    if (installed().afterLaunch) installed().afterLaunch();
}
void AtExit(int exitCode) {
    if (installed().atExit) installed().atExit(exitCode);
}
void WindowShown(const std::string& title) {
    if (installed().windowShown) installed().windowShown(title);
}

void AfterLaterLaunch() {
    if (installed().afterLaterLaunch) installed().afterLaterLaunch();
}

}  // namespace platform::LaunchHooks
