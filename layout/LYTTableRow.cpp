/*
 * Lays out and draws one table row: AutoSize splits the given width evenly among the cells and
 * takes one text line's height, and Render draws each cell from left to right, aligned within its
 * own width. Render expects AutoSize or column widths to have set the cells' widths first.
 */
#include "layout/LYTTableRow.h"

#include "layout/LYTRuler.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Text.h"

void LYTTableRow::BuildCellList(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        auto c = std::make_shared<LYTTableCell>();
        c->text = text;
        cell.push_back(c);
    }
}

void LYTTableRow::AutoSize(double width, double, const std::shared_ptr<LYTRuler>& ruler) {
    if (!ruler) throw platform::NilObjectException();
    if (!cell.empty()) {
        // The even split replaces any widths set earlier, for example 6 inches over 3 cells gives
        // 2 inches each.
        const double each = width / static_cast<double>(cell.size());
        for (auto& c : cell) c->width = each;
    }
    SetWidth(width);
    auto context = measuringContext();
    setupForGraphics(context, true);
    SetHeight(ruler->pixelsToInches(context->TextHeight(), 2));
}

bool LYTTableRow::Render(const std::shared_ptr<platform::Graphics>& g, int32_t x, int32_t y,
                         const std::shared_ptr<LYTRuler>& ruler) {
    if (!g) throw platform::NilObjectException();
    Render_Block_Defaults(g, x, y, ruler);
    setupForGraphics(g, false);
    // A row with no cells draws only its block defaults and needs no ruler.
    if (cell.empty()) return true;
    if (!ruler) throw platform::NilObjectException();

    const int32_t baseline = static_cast<int32_t>(
        (static_cast<int64_t>(y) + g->TextAscent()));  // device rows are far from overflow
    double offset = 0.0;
    for (const auto& c : cell) {
        const double x0 = x + ruler->inchesToPixels(offset, 1);
        const int32_t limit = platform::ToInt32(ruler->inchesToPixels(c->width, 1));
        bool drawn = false;
        if (c->alignment == 1 || c->alignment == 2) {
            const int32_t d = platform::ToInt32(g->StringWidth(c->text));
            const double f = ruler->inchesToPixels(c->width, 1);
            // Alignment applies only when the text is narrower than the cell. For a 100-pixel cell
            // and 40-pixel text, centre gives an inset of 30 and right gives 60; wider text falls
            // through to the limited left draw.
            if (d < f) {
                const int32_t inset =
                    platform::ToInt32(c->alignment == 1 ? f / 2.0 - d / 2.0 : f - d);
                g->DrawString(c->text, platform::ToInt32(x0 + inset), baseline, 0, false);
                drawn = true;
            }
        }
        if (!drawn) g->DrawString(c->text, platform::ToInt32(x0), baseline, limit, true);
        // The offset stays in inches so each cell starts where the previous one ended.
        offset += c->width;
    }
    return true;
}
