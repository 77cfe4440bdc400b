/*
 * Sets a layout box up for drawing from its style: text attributes from style keys, a background
 * fill from the box's own dictionary, a red debug outline, and a 1 by 1 picture made on first use
 * whose context serves all text measuring. The debug switch, the measuring picture and its context
 * are class statics shared by every box, and the picture is held beside its context for the
 * process.
 */
#include "layout/LYTContent.h"

#include "layout/LYTRuler.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/Text.h"

namespace {
// Colours travel in style tables as 0xRRGGBB integers.
uint32_t colorOf(const platform::Variant& value) {
    // Only the low 24 bits are kept; for example 0x1FF8800 becomes 0xFF8800.
    return static_cast<uint32_t>(value.Int64Value()) & 0xFFFFFFu;
}
}  // namespace

bool LYTContent::sBoundingBox = false;
std::shared_ptr<platform::Picture> LYTContent::tContextPic;
std::shared_ptr<platform::Graphics> LYTContent::tContext;

void LYTContent::AutoSize(double, double, const std::shared_ptr<LYTRuler>&) {}

void LYTContent::DEBUG_DrawPixelRect(const std::shared_ptr<platform::Graphics>& g, int32_t x,
                                     int32_t y, const std::shared_ptr<LYTRuler>& ruler) {
    // The switch is tested before the nil checks, so a nil context or ruler passes while the
    // switch is off.
    if (!sBoundingBox) return;
    if (!g || !ruler) throw platform::NilObjectException();
    g->ForeColor(0xFF0000);
    // Box offsets are converted per axis and added to the page's device position; at 72 pixels per
    // inch, a box at 0.5, 1.0 inch on a page drawn at 10, 20 is outlined from 46, 92.
    g->DrawRect(platform::ToInt32(x + ruler->inchesToPixels(position_x, 1)),
                platform::ToInt32(y + ruler->inchesToPixels(position_y, 2)),
                platform::ToInt32(ruler->inchesToPixels(getWidth(), 1)),
                platform::ToInt32(ruler->inchesToPixels(getHeight(), 2)));
}

void LYTContent::setupForGraphics(const std::shared_ptr<platform::Graphics>& g, bool measuring) {
    if (!g) throw platform::NilObjectException();
    // A missing size, font or weight falls back to a nil Variant; only colour has an explicit
    // default, black.
    const platform::Variant nil;
    g->TextSize(static_cast<float>(FindAttribute("text-size", nil).DoubleValue()));
    g->TextFont(FindAttribute("text-font", nil).StringValue());
    // Bold is set only for the word bold in any letter case; any other weight leaves it off.
    g->Bold(platform::EqualsIgnoringCase(FindAttribute("text-weight", nil).StringValue(), "bold"));
    // Colour is left alone while measuring, since it has no bearing on text extents.
    if (!measuring)
        g->ForeColor(colorOf(FindAttribute("text-color", platform::Variant(0x000000))));
}

void LYTContent::Render_Block_Defaults(const std::shared_ptr<platform::Graphics>& g, int32_t x,
                                       int32_t y, const std::shared_ptr<LYTRuler>& ruler) {
    // The box's own dictionary, not FindAttribute: a mirror's background is
    // its content's, drawn when the content renders.
    const platform::Variant key("background-color");
    // A box without the key returns before the nil checks, so nil arguments pass.
    if (!style().HasKey(key)) return;
    if (!g || !ruler) throw platform::NilObjectException();
    g->ForeColor(colorOf(style().Value(key)));
    g->FillRect(x, y, platform::ToInt32(ruler->inchesToPixels(getWidth(), 1)),
                platform::ToInt32(ruler->inchesToPixels(getHeight(), 2)));
}

int32_t LYTContent::valueType(const std::string&) { return 0; }

std::shared_ptr<platform::Graphics> LYTContent::measuringContext() {
    // A failure throws before either static is set, so the next call tries again; once set, every
    // call returns the same context.
    if (!tContext) {
        auto picture = platform::Picture::NewPicture(1, 1, 32);
        if (!picture) throw platform::NilObjectException("The measuring picture could not be made.");
        auto context = picture->Graphics();
        if (!context) throw platform::NilObjectException("The measuring picture has no context.");
        tContextPic = picture;
        tContext = context;
    }
    return tContext;
}

bool LYTContent::BOUNDING_BOX() { return sBoundingBox; }

void LYTContent::BOUNDING_BOX(bool on) { sBoundingBox = on; }
