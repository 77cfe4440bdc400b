#pragma once
// Web addresses: opening one in the user's browser, and percent-encoding a
// component (a search text or an address) for a query string.
#include <string>
#include <vector>

namespace platform {

// Opens the address in the default browser. In test mode nothing is
// opened; the address is only recorded (ShownURLs).
void ShowURL(const std::string& url);

// Test seam: every address given to ShowURL in test mode, oldest first.
const std::vector<std::string>& ShownURLs();
void ClearShownURLs();

// UTF-8 percent-encoding that leaves only A-Z a-z 0-9 - . _ ~ as they are;
// every other byte becomes %XX with upper-case hex digits (a space is %20).
std::string EncodeURLComponent(const std::string& text);

}  // namespace platform
