/*
 * Holds one process-wide hook; Before calls it when one is installed and otherwise answers 0.
 */
#include "platform/FileHooks.h"

namespace platform::FileHooks {

namespace {
Hook& installed() {
    static Hook hook;
    return hook;
}
}  // namespace

void Install(Hook hook) { installed() = std::move(hook); }

int Before(const char* operation, const std::string& path) {
    return installed() ? installed()(operation, path) : 0;
}

}  // namespace platform::FileHooks
