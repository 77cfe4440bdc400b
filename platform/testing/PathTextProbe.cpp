/*
 * Hands platform::PathAsText's answer on as a UTF-8 std::string, passing a refused path through as
 * an empty optional.
 */
#include "platform/testing/PathTextProbe.h"

#include "platform/PathText.h"

namespace platform::PathTextProbe {

std::optional<std::string> PathAsText(const std::string& path) {
    const auto text = platform::PathAsText(path);
    if (!text) return std::nullopt;
    return text->toStdString();
}

}  // namespace platform::PathTextProbe
