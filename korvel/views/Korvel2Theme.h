#pragma once
// The current theme of the process. Installing a theme announces it with
// the notification (category "kv2theme", selector 'thcg', no sender, no
// params) through the default notification center, on every call.
#include <cstdint>
#include <memory>
#include <string>

#include "korvel/views/KV2Theme.h"

namespace Korvel2Theme {

// Stores the theme (nil leaves no current theme), releasing the previous
// one, then posts the theme-change notification.
void KV2Theme_ChangeTheme(const std::shared_ptr<KV2Theme>& theme);
// Drops the current theme at program end, announcing nothing: the
// theme-change notification goes out once per run, when the theme is
// installed, not again when the program lets go of it.
void KV2ReleaseTheme();
// The current theme's DrawPart; with no current theme raises NilObjectException.
bool KV2Theme_DrawPart(const std::shared_ptr<KV2Graphics>& graphics, const std::string& part,
                       int32_t selector, const KV2ThemeParams& params);
// The current theme, or nil.
std::shared_ptr<KV2Theme> KV2CurrentTheme();

}  // namespace Korvel2Theme
