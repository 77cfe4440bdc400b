#pragma once
// A one-text alert with an OK button; blocks until dismissed.
//
// Test seam: every text is recorded; in test mode, where Qt runs offscreen,
// or after SetSuppressed(true), nothing is shown and the call returns at
// once (offscreen outside test mode the text also goes to stderr).
#include <string>
#include <vector>

namespace platform {

void MsgBox(const std::string& text);

class MsgBoxSeam {
public:
    static const std::vector<std::string>& Texts();
    // The window title of each alert (the application's Name), in order.
    static const std::vector<std::string>& Titles();
    static void SetSuppressed(bool suppressed);
    static void Reset();
};

}  // namespace platform
