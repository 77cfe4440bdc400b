/*
 * Keeps one process-wide set of hooks in a function-local static, replaced whole by Install.
 */
#include "platform/DialogHooks.h"

namespace platform::DialogHooks {

namespace {
Hooks& installed() {
    static Hooks hooks;
    return hooks;
}
}  // namespace

void Install(Hooks hooks) { installed() = std::move(hooks); }
const Hooks& Installed() { return installed(); }

}  // namespace platform::DialogHooks
