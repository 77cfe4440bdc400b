/*
 * Holds the single set of Hooks in a static built on first use; Install replaces all of them at
 * once.
 */
#include "platform/SystemHooks.h"

namespace platform::SystemHooks {

namespace {
Hooks& installed() {
    static Hooks hooks;
    return hooks;
}
}  // namespace

void Install(Hooks hooks) { installed() = std::move(hooks); }
const Hooks& Installed() { return installed(); }

}  // namespace platform::SystemHooks
