#pragma once
// Web addresses: opening one in the user's browser, and percent-encoding a
// component (a search text or an address) for a query string.
#include <string>

namespace platform {

// Opens the address in the default browser, unless a hook takes it
// (platform/SystemHooks.h). An address that cannot be opened (no browser,
// the desktop's opener failing, at once or a moment later) is told to the
// user in an alert that shows the address and the cause.
void ShowURL(const std::string& url);

// UTF-8 percent-encoding that leaves only A-Z a-z 0-9 - . _ ~ as they are;
// every other byte becomes %XX with upper-case hex digits (a space is %20).
std::string EncodeURLComponent(const std::string& text);

}  // namespace platform
