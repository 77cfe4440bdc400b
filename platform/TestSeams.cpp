/*
 * Keeps process-wide test state: a test-mode flag, a replaceable failure handler that falls back
 * to stderr when empty, and the list of resets that ResetAll runs in registration order.
 */
#include "platform/TestSeams.h"

#include <cstdio>
#include <vector>

namespace platform::TestSeams {

namespace {
bool gTestMode = false;

std::function<void(const std::string&)>& failureHandler() {
    // Function-local statics are built on first call, so seams registering during other files'
    // static initialization find them ready.
    static std::function<void(const std::string&)> handler;
    return handler;
}

std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> all;
    return all;
}
}  // namespace

void EnableTestMode() { gTestMode = true; }
bool TestMode() { return gTestMode; }

std::function<void(const std::string&)> SetFailureHandler(
    std::function<void(const std::string&)> handler) {
    auto previous = std::move(failureHandler());
    failureHandler() = std::move(handler);
    return previous;
}

void ReportFailure(const std::string& message) {
    if (failureHandler()) {
        failureHandler()(message);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

void RegisterReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void ResetAll() {
    for (auto& reset : resets()) reset();
}

}  // namespace platform::TestSeams
