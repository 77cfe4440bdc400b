/*
 * Keeps the process's current theme in one function-local shared pointer that each entry point
 * reads or replaces. Installing a theme posts the change through the default notification center,
 * while releasing it clears the slot silently.
 */
#include "korvel/views/Korvel2Theme.h"

#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2NotificationCenter.h"
#include "korvel/core/Korvel2Engine.h"
#include "platform/Exceptions.h"

namespace Korvel2Theme {

namespace {
// A function-local static is built on first call, so the slot exists before any caller uses it.
std::shared_ptr<KV2Theme>& currentTheme() {
    static std::shared_ptr<KV2Theme> theme;
    return theme;
}
}  // namespace

void KV2Theme_ChangeTheme(const std::shared_ptr<KV2Theme>& theme) {
    currentTheme() = theme;
    Korvel2Engine::KV2DefaultNotificationCenter()->postNotification(nullptr, KV2Codes::thcg,
                                                                    KV2Codes::kCategoryTheme, nullptr);
}

void KV2ReleaseTheme() {
    currentTheme() = nullptr;
}

bool KV2Theme_DrawPart(const std::shared_ptr<KV2Graphics>& graphics, const std::string& part,
                       int32_t selector, const KV2ThemeParams& params) {
    // Drawing goes through a local copy, which holds a reference to the theme until the draw
    // returns.
    auto theme = currentTheme();
    if (!theme) throw platform::NilObjectException();
    return theme->DrawPart(graphics, part, selector, params);
}

std::shared_ptr<KV2Theme> KV2CurrentTheme() {
    return currentTheme();
}

}  // namespace Korvel2Theme
