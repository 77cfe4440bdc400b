#pragma once
// A one-text alert with an OK button; blocks until dismissed. Where Qt runs
// offscreen nobody can dismiss it: the text goes to stderr and the call
// returns at once. A hook may take the alert in the user's place
// (platform/DialogHooks.h).
#include <string>

namespace platform {

void MsgBox(const std::string& text);

}  // namespace platform
