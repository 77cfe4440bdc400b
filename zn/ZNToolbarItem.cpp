/*
 * Draws one toolbar button and makes its pressed and disabled icons from the normal one. Draw
 * picks the icon for the state, building a missing variant on first need, centres it over the
 * label when both show, and writes the label near the bottom. A pressed label gets a grey copy one
 * pixel lower. Each variant is a 32 x 32 copy at the icon's scale: the pressed one darkens
 * non-white pixels to 60 percent, and the disabled one raises its mask's levels to at least 150.
 * WidthForDisplayMode gives fixed widths for the icon-only modes, otherwise the wider of label and
 * icon.
 */
#include "zn/ZNToolbarItem.h"

#include <algorithm>
#include <array>

#include "platform/Exceptions.h"
#include "platform/RGBSurface.h"
#include "platform/Text.h"
#include "zn/ZNToolbarKit.h"

using platform::Picture;
using platform::ToInt32;

namespace {

// Returns nil for an index outside the list, which after Close is every index.
std::shared_ptr<Picture> iconAt(const std::vector<std::shared_ptr<Picture>>& icons, int32_t i) {
    return i >= 0 && size_t(i) < icons.size() ? icons[size_t(i)] : nullptr;
}

// A new 32 x 32 picture holding the icon's top-left 32 x 32 pixels, at the
// icon's scale (a double-size icon keeps its detail). The colours are copied
// as they are, not blended through the icon's mask: the mask is copied too,
// and blending twice would fringe soft edges with white.
std::shared_ptr<Picture> copyInto32(const std::shared_ptr<Picture>& picture) {
    const int scale = picture->Scale();
    auto d = Picture::NewPicture(32, 32, 32, scale);
    if (!d) throw platform::NilObjectException();
    auto from = picture->RGBSurface();
    auto to = d->RGBSurface();
    if (!from || !to) throw platform::NilObjectException();
    // Counts in stored pixels: a scale-2 icon 40 points wide copies min(32, 40) * 2 = 64 columns.
    const int w = std::min(32, picture->Width()) * scale, h = std::min(32, picture->Height()) * scale;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) to->Pixel(x, y, from->Pixel(x, y));
    return d;
}

// Draws the icon's mask (made if it has none) into d's mask.
void copyMask(const std::shared_ptr<Picture>& picture, const std::shared_ptr<Picture>& d) {
    auto source = picture->Mask(true);
    auto target = d->Mask(true);
    if (!source || !target || !target->Graphics()) throw platform::NilObjectException();
    target->Graphics()->DrawPicture(source, 0, 0);
}

}  // namespace

int32_t ZNToolbarItem::WidthForDisplayMode(int32_t mode) {
    // Small icons take 20 and icon-only items 32 whatever the icon. The label modes measure the
    // label in the toolbar font on a 1 x 1 scratch picture, since no toolbar graphics is passed
    // in.
    if (mode == DisplaySmallIcon) return 20;
    if (mode == DisplayIconOnly) return 32;
    auto scratch = Picture::NewPicture(1, 1, 1);
    if (!scratch || !scratch->Graphics()) throw platform::NilObjectException();
    auto g = scratch->Graphics();
    g->TextFont(ZNToolbarKit::ZNToolbarLabelTextFont());
    g->TextSize(ZNToolbarKit::ZNToolbarLabelTextSize());
    const int32_t labelWidth = ToInt32(g->StringWidth(Label));
    auto normal = iconAt(mIcon, ItemNormal);
    const int32_t iconWidth = normal ? normal->Width() : 0;
    // A 32-wide icon under a 50-wide label gives 50.
    return std::max(labelWidth, iconWidth);
}

void ZNToolbarItem::Draw(platform::Graphics& g, int32_t state, int32_t mode) {
    auto normal = iconAt(mIcon, ItemNormal);
    const int32_t f = normal ? normal->Width() : 0;
    std::shared_ptr<Picture> icon;
    if (normal) {
        // Each variant is made once from the normal icon and kept until setIcon(nil) or Close
        // drops it.
        if (state == ItemDisabled && !mIcon[ItemDisabled]) CreateDisabledIcon(normal);
        if (state == ItemPressed && !mIcon[ItemPressed]) CreatePressedIcon(normal);
        icon = iconAt(mIcon, state);
    }

    const bool withLabel = mode == DisplayIconAndLabel || mode == DisplayLabelOnly;
    // t is the width the icon is centred in: its own width, or the label's in the label modes.
    double t = f;
    if (withLabel) {
        g.TextFont(ZNToolbarKit::ZNToolbarLabelTextFont());
        g.TextSize(ZNToolbarKit::ZNToolbarLabelTextSize());
        t = ToInt32(g.StringWidth(Label));
    }

    if (icon) {
        if (mode == DisplayIconAndLabel) {
            // A label 60 wide, an icon 32 wide and Left 13 put the icon at 60/2 - 32/2 + 13 = 27.
            g.DrawPicture(icon, ToInt32(t / 2 - f / 2.0 + Left), 6);
        } else if (mode == DisplaySmallIcon) {
            // Shrinks the 32 x 32 source to 16 x 16, centred on the icon's own width.
            g.DrawPicture(icon, ToInt32(t / 2 - 16 / 2.0 + Left), 6, 16, 16, 0, 0, 32, 32);
        } else if (mode == DisplayIconOnly) {
            g.DrawPicture(icon, Left, 4);
        }
    }

    if (withLabel) {
        const double H = g.Height();
        const double h = g.TextHeight();
        if (state == ItemPressed) {
            g.ForeColor(0x828282);
            // The grey copy drawn one pixel lower sits under the label drawn next, giving a
            // shadow.
            g.DrawString(Label, Left, ToInt32(H - h / 2 + 1), 0, false);
        }
        g.ForeColor(state == ItemDisabled ? 0x646464 : 0x000000);
        g.DrawString(Label, Left, ToInt32(H - h / 2), 0, false);
    }
}

void ZNToolbarItem::setIcon(const std::shared_ptr<Picture>& picture) {
    // Restores the four slots after Close emptied the vector, so the indexing below stays in
    // range.
    if (mIcon.size() < 4) mIcon.resize(4);
    if (!picture) {
        mIcon[ItemNormal] = nullptr;
        mIcon[ItemPressed] = nullptr;
        mIcon[ItemDisabled] = nullptr;
    }
    mIcon[ItemNormal] = picture;
}

void ZNToolbarItem::CreateDisabledIcon(const std::shared_ptr<Picture>& picture) {
    auto d = DrawDisabled(picture);
    d->Transparent(picture->Transparent());
    if (mIcon.size() < 4) mIcon.resize(4);
    mIcon[ItemDisabled] = d;
}

void ZNToolbarItem::CreatePressedIcon(const std::shared_ptr<Picture>& picture) {
    auto d = DrawPressed(picture);
    d->Transparent(picture->Transparent());
    if (mIcon.size() < 4) mIcon.resize(4);
    mIcon[ItemPressed] = d;
}

void ZNToolbarItem::Close() { mIcon.clear(); }

std::shared_ptr<Picture> ZNToolbarItem::DrawPressed(const std::shared_ptr<Picture>& picture) {
    if (!picture) throw platform::NilObjectException();
    auto d = copyInto32(picture);
    auto surface = d->RGBSurface();
    if (!surface) throw platform::NilObjectException();
    // A scale-2 copy walks 64 x 64 pixels.
    const int size = 32 * d->Scale();  // every stored pixel
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            const uint32_t c = surface->Pixel(x, y);
            if (c == 0xFFFFFF) continue;
            // Each channel is scaled by 0.6 and truncated, so 0x808080 becomes 0x4C4C4C; pure
            // white is skipped and stays white.
            const auto dim = [](uint32_t v) { return uint32_t(ToInt32(double(v & 0xFF) * 0.6)); };
            surface->Pixel(x, y, dim(c >> 16) << 16 | dim(c >> 8) << 8 | dim(c));
        }
    }
    copyMask(picture, d);
    return d;
}

std::shared_ptr<Picture> ZNToolbarItem::DrawDisabled(const std::shared_ptr<Picture>& picture) {
    if (!picture) throw platform::NilObjectException();
    auto d = copyInto32(picture);
    copyMask(picture, d);
    std::array<uint8_t, 256> levels{};
    // Maps each level v to max(v, 150): 0 to 149 become 150, and higher levels stay as they are.
    for (int v = 0; v < 256; ++v) levels[size_t(v)] = uint8_t(std::max(v, 150));
    // Every picture of this platform offers per-pixel access, masks included.
    auto surface = d->Mask(true)->RGBSurface();
    if (!surface) throw platform::NilObjectException();
    // Applies the table to every pixel of the copy's mask.
    surface->Transform(levels);
    return d;
}
