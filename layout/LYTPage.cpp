#include "layout/LYTPage.h"

#include <cmath>

#include "layout/LYTRuler.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

bool LYTPage::Render(const std::shared_ptr<platform::Graphics>& g, int32_t x, int32_t y,
                     const std::shared_ptr<LYTRuler>&) {
    if (!ruler) throw platform::NilObjectException();
    // Positions are rounded to the nearest pixel: rows stacked at inch
    // positions like 13.9999 pixels would otherwise land a pixel short.
    auto draw = [&](const std::vector<std::shared_ptr<LYTContent>>& items) {
        for (const auto& item : items) {
            const int32_t px = platform::ToInt32(std::round(x + ruler->inchesToPixels(item->position_x, 1)));
            const int32_t py = platform::ToInt32(std::round(y + ruler->inchesToPixels(item->position_y, 2)));
            item->Render(g, px, py, ruler);
            item->DEBUG_DrawPixelRect(g, x, y, ruler);
        }
    };
    draw(header);
    draw(footer);
    draw(content);
    return true;
}
