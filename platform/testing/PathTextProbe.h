#pragma once
// Test-only: what PathAsText (platform/PathText.h, private to platform/ and
// spoken in Qt's text) makes of a path, in plain strings, for tests that do
// not see Qt: the text Qt is handed, as UTF-8, or nothing where the path is
// refused.
#include <optional>
#include <string>

namespace platform::PathTextProbe {

std::optional<std::string> PathAsText(const std::string& path);

}  // namespace platform::PathTextProbe
