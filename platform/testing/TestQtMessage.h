#pragma once
// Test-only: a message given as Qt gives its own, so that tests (which do
// not see Qt) can check what the program's message handler lets through to
// standard error (platform/QtRuntime.h).
#include <string>

namespace platform {

namespace TestQtMessage {

// Gives a Qt warning whose text is exactly `text` (UTF-8), on this thread,
// through the handler the program installs.
void Warn(const std::string& text);

}  // namespace TestQtMessage

}  // namespace platform
