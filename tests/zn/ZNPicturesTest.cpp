// Colour ramp, split pictures and the toolbar items' derived icons, checked
// pixel by pixel on small synthetic pictures.
#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/RGBSurface.h"
#include "platform/Text.h"
#include "zn/KV2Gradient.h"
#include "zn/ZNGraphics.h"
#include "zn/ZNToolbarItem.h"
#include "zn/ZNToolbarKit.h"

using platform::Picture;

namespace {

// Reads one pixel from a picture's RGB surface; the tests use it on images and on masks alike,
// since a mask is itself a picture.
uint32_t px(const std::shared_ptr<Picture>& pic, int x, int y) {
    return pic->RGBSurface()->Pixel(x, y);
}

// Builds a w by h picture at depth 32 painted entirely in one colour without asking for a mask; it
// serves both as an icon and as a blank bar to draw into.
std::shared_ptr<Picture> solid(int w, int h, uint32_t rgb) {
    auto pic = Picture::NewPicture(w, h, 32);
    pic->Graphics()->ForeColor(rgb);
    pic->Graphics()->FillRect(0, 0, w, h);
    return pic;
}

// Exposes the item's icons and derivations.
class TestItem : public ZNToolbarItem {
public:
    using ZNToolbarItem::DrawDisabled;
    using ZNToolbarItem::DrawPressed;
    // Returns the cached icon in slot i, or nullptr when i is past the end; a negative i converts
    // to a huge size_t and so also gives nullptr.
    std::shared_ptr<Picture> icon(int i) const {
        return size_t(i) < mIcon.size() ? mIcon[size_t(i)] : nullptr;
    }
    // Counts the icon cache's slots, so the Close check can see that every slot was dropped rather
    // than just emptied.
    size_t iconSlots() const { return mIcon.size(); }
};

// Bounding box of the pixels of one colour.
struct Box { int left = -1, top = -1, right = -1, bottom = -1; };
// Scans rows top to bottom and each row left to right, so the first match fixes top, each later
// match moves bottom down, and left and right collect the extremes over all rows. All four stay -1
// when no pixel has the colour, which the placement cases use as the empty Box for modes that draw
// no icon.
Box find(const std::shared_ptr<Picture>& pic, uint32_t rgb) {
    Box b;
    for (int y = 0; y < pic->Height(); ++y)
        for (int x = 0; x < pic->Width(); ++x)
            if (px(pic, x, y) == rgb) {
                if (b.left < 0 || x < b.left) b.left = x;
                if (b.top < 0) b.top = y;
                b.right = std::max(b.right, x);
                b.bottom = y;
            }
    return b;
}

}  // namespace

TEST(KV2Gradient, Steps) {
    KV2Gradient toolbar;
    toolbar.StartColor = 0xFFFFFF;
    toolbar.EndColor = 0xDDDDDD;
    // Entry i mixes the ends as 255 (56 - i) / 56 + 221 i / 56 per channel: entry 28 gives 127.5 +
    // 110.5 = 238, 0xEE. The last entry is i = 55, not 56, so it lands near the end colour rather
    // than on it.
    const auto lines = toolbar.Steps(56);
    ASSERT_EQ(lines.size(), 56u);
    EXPECT_EQ(lines[0], 0xFFFFFFu);
    EXPECT_EQ(lines[28], 0xEEEEEEu);
    EXPECT_EQ(lines[55], 0xDDDDDDu);  // 221.607 truncated
    EXPECT_EQ(toolbar.Steps(56), lines);  // the ramp is not changed

    // A count of zero or below gives an empty ramp and a count of one gives only the start. In the
    // four-step case red at i = 1 is 255 / 4 = 63.75, truncated to 0x3F, while blue is 255 * 3 / 4
    // = 191.25, truncated to 0xBF.
    struct Case { uint32_t start, end; int n; std::vector<uint32_t> expected; } cases[] = {
        {0xFFFFFF, 0xDDDDDD, 0, {}},
        {0xFFFFFF, 0xDDDDDD, -5, {}},
        {0x123456, 0xABCDEF, 1, {0x123456}},
        // Channels kept apart: red rises, green stays, blue falls.
        {0x0050FF, 0xFF5000, 4, {0x0050FF, 0x3F50BF, 0x7F507F, 0xBF503F}},
        // Entry i is S (n - i) / n + E i / n per channel, truncated: equal
        // ends give a flat ramp, and exact thirds stay exact.
        {0x646464, 0x646464, 3, {0x646464, 0x646464, 0x646464}},
        {0x0A0A0A, 0x0A0A0A, 7, std::vector<uint32_t>(7, 0x0A0A0A)},
        {0xFFFFFF, 0x000000, 3, {0xFFFFFF, 0xAAAAAA, 0x555555}},
        {0x000000, 0xFFFFFF, 3, {0x000000, 0x555555, 0xAAAAAA}},
        {0x3C3C3C, 0x000000, 5, {0x3C3C3C, 0x303030, 0x242424, 0x181818, 0x0C0C0C}},
    };
    for (const Case& c : cases) {
        KV2Gradient g;
        g.StartColor = c.start;
        g.EndColor = c.end;
        EXPECT_EQ(g.Steps(c.n), c.expected) << std::hex << c.start << " " << c.end << " " << c.n;
    }
    // An unset gradient ramps from zero to zero, so three steps give three zeros.
    KV2Gradient unset;
    EXPECT_EQ(unset.Steps(3), std::vector<uint32_t>(3, 0));
}

TEST(ZNGraphics, PictureAndMaskSplitsTheHalves) {
    // Image rows 0-3 in shades of red by position, mask rows 4-7 in greys.
    auto source = Picture::NewPicture(3, 8, 32);
    auto s = source->RGBSurface();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) {
            // Each image pixel gets its own red value, 0x100000 times a count from 1 to 12, so a
            // misplaced copy shows. The mask greys run 0 to 220 in steps of 20, staying inside one
            // byte per channel.
            s->Pixel(x, y, uint32_t(0x100000 * (y * 3 + x + 1)));
            s->Pixel(x, y + 4, uint32_t(0x010101 * (20 * (y * 3 + x))));
        }
    auto result = ZNGraphics::PictureAndMask(source);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Width(), 3);
    EXPECT_EQ(result->Height(), 4);
    ASSERT_TRUE(result->HasMask());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(px(result, x, y), px(source, x, y)) << x << "," << y;
            EXPECT_EQ(px(result->Mask(), x, y), px(source, x, y + 4)) << x << "," << y;
        }
    // Splitting copies out of the source and gives the source no mask of its own.
    EXPECT_FALSE(source->HasMask());

    // A second call gives a separate picture; changing it leaves the rest.
    auto other = ZNGraphics::PictureAndMask(source);
    // The second result is a separate picture: after painting it green, result and source still
    // read 0x100000, the count-1 red at (0, 0).
    other->RGBSurface()->Pixel(0, 0, 0x00FF00);
    EXPECT_EQ(px(result, 0, 0), 0x100000u);
    EXPECT_EQ(px(source, 0, 0), 0x100000u);

    // Odd height: the last row belongs to neither half.
    auto odd = Picture::NewPicture(2, 5, 32);
    // A height of 5 halves to 2 rows each, so the blue pixel on row 4 falls outside both halves.
    odd->RGBSurface()->Pixel(0, 4, 0x0000FF);
    auto split = ZNGraphics::PictureAndMask(odd);
    EXPECT_EQ(split->Height(), 2);
    // Mask row 1 is source row 3, which nobody painted and so keeps the new picture's white.
    EXPECT_EQ(px(split->Mask(), 0, 1), 0xFFFFFFu);

    // A null source and a one-row source, whose halves would have no rows, both end in
    // NilObjectException.
    EXPECT_THROW(ZNGraphics::PictureAndMask(nullptr), platform::NilObjectException);
    EXPECT_THROW(ZNGraphics::PictureAndMask(Picture::NewPicture(4, 1, 32)),
                 platform::NilObjectException);
}

// For each mask colour the bottom half is painted that colour, which covers rows 2 and 3. The
// split is then drawn over blue: a black mask lets the red show and a white one leaves the blue.
TEST(ZNGraphics, BlackMaskShowsAndWhiteMaskHides) {
    for (uint32_t maskColor : {0x000000u, 0xFFFFFFu}) {
        auto source = solid(2, 4, 0xFF0000);
        source->Graphics()->ForeColor(maskColor);
        source->Graphics()->FillRect(0, 2, 2, 2);
        auto split = ZNGraphics::PictureAndMask(source);
        auto target = solid(2, 2, 0x0000FF);
        target->Graphics()->DrawPicture(split, 0, 0);
        EXPECT_EQ(px(target, 1, 1), maskColor == 0 ? 0xFF0000u : 0x0000FFu);
    }
}

TEST(ZNToolbarKit, VersionQueryFailsSoLabelsAreHelvetica11) {
    EXPECT_EQ(ZNToolbarKit::ZNToolbarLabelTextFont(), "Helvetica");
    EXPECT_EQ(ZNToolbarKit::ZNToolbarLabelTextSize(), 11);
}

// Pressed scales each channel by 0.6 and truncates, except that pure white stays white, as the
// untouched pixel (0, 0) shows. The mask is copied unchanged.
TEST(ZNToolbarItem, PressedIconDarkensAllButWhiteAndKeepsTheMask) {
    auto icon = Picture::NewPicture(32, 32, 32);
    icon->RGBSurface()->Pixel(3, 4, 0xC86432);  // 200, 100, 50
    icon->RGBSurface()->Pixel(5, 5, 0x0A0B0C);
    icon->Mask(true)->RGBSurface()->Pixel(5, 5, 0x646464);  // colours are kept under any mask
    TestItem item;
    auto pressed = item.DrawPressed(icon);
    EXPECT_EQ(pressed->Width(), 32);
    EXPECT_EQ(pressed->Height(), 32);
    EXPECT_EQ(px(pressed, 3, 4), 0x783C1Eu);  // 120, 60, 30
    EXPECT_EQ(px(pressed, 5, 5), 0x060607u);  // 6.0, 6.6 and 7.2 truncate
    EXPECT_EQ(px(pressed, 0, 0), 0xFFFFFFu);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(px(pressed->Mask(), x, y), px(icon->Mask(), x, y)) << x << "," << y;
}

// Disabled raises every mask level below 150 to 150 and keeps higher ones, while colours stay as
// they were. A fully hiding level of 255 makes the colour irrelevant, so it is not checked.
TEST(ZNToolbarItem, DisabledIconFadesTheMaskOnly) {
    auto icon = Picture::NewPicture(32, 32, 32);
    const uint32_t levels[] = {0, 100, 150, 200, 255};
    const uint32_t expected[] = {150, 150, 150, 200, 255};
    auto mask = icon->Mask(true)->RGBSurface();
    for (int i = 0; i < 5; ++i) {
        icon->RGBSurface()->Pixel(i, 0, 0x336699);
        mask->Pixel(i, 0, levels[i] * 0x010101);
    }
    TestItem item;
    auto disabled = item.DrawDisabled(icon);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(px(disabled->Mask(), i, 0), expected[i] * 0x010101) << levels[i];
        if (levels[i] < 255) {
            EXPECT_EQ(px(disabled, i, 0), 0x336699u) << levels[i];
        }
    }
    // An unpainted mask pixel ends at 150 too, so the new mask starts at 0, showing everything.
    EXPECT_EQ(px(disabled->Mask(), 20, 20), 150u * 0x010101);
}

// Derivation always works on a 32 by 32 area taken from the top left. The 40 by 40 picture is
// cropped, and its red at (31, 31) becomes 255 * 0.6 = 153, 0x99. The 16 by 16 one leaves white
// from column and row 16 onwards.
TEST(ZNToolbarItem, DerivedIconsAre32By32FromTheTopLeft) {
    auto big = solid(40, 40, 0x00FF00);
    big->RGBSurface()->Pixel(31, 31, 0xFF0000);
    auto small = solid(16, 16, 0x00FF00);
    TestItem item;
    auto fromBig = item.DrawPressed(big);
    EXPECT_EQ(px(fromBig, 31, 31), 0x990000u);
    EXPECT_EQ(px(fromBig, 30, 30), 0x009900u);
    auto fromSmall = item.DrawDisabled(small);
    EXPECT_EQ(fromSmall->Width(), 32);
    EXPECT_EQ(px(fromSmall, 15, 15), 0x00FF00u);
    EXPECT_EQ(px(fromSmall, 16, 16), 0xFFFFFFu);
    // A new mask shows everything: outside the small icon it starts black too.
    EXPECT_EQ(px(fromSmall->Mask(), 16, 16), 150u * 0x010101);
}

// Label-bearing modes and unknown modes such as 0 and 9 take the label's width, icon-only takes 32
// and the small icon 20. A label narrower than the icon, such as "Go", still yields 32. Without an
// icon the width falls below 32, reaching 0 once the label is empty too.
TEST(ZNToolbarItem, WidthsPerDisplayMode) {
    auto pic = Picture::NewPicture(1, 1, 32);
    auto g = pic->Graphics();
    g->TextFont(ZNToolbarKit::ZNToolbarLabelTextFont());
    g->TextSize(ZNToolbarKit::ZNToolbarLabelTextSize());

    TestItem item;
    item.Label = "Provide Feedback";
    const int32_t labelWidth = int32_t(g->StringWidth(item.Label));
    ASSERT_GT(labelWidth, 32);
    item.setIcon(Picture::NewPicture(32, 32, 32));
    struct Case { int32_t mode, width; } cases[] = {
        {DisplayIconAndLabel, labelWidth}, {DisplayIconOnly, 32}, {DisplayLabelOnly, labelWidth},
        {DisplaySmallIcon, 20}, {0, labelWidth}, {9, labelWidth}};
    for (const Case& c : cases) EXPECT_EQ(item.WidthForDisplayMode(c.mode), c.width) << c.mode;

    item.Label = "Go";
    EXPECT_EQ(item.WidthForDisplayMode(DisplayIconAndLabel), 32);
    EXPECT_EQ(item.WidthForDisplayMode(DisplayLabelOnly), 32);  // counts the icon
    item.setIcon(nullptr);
    EXPECT_EQ(item.icon(ItemNormal), nullptr);
    EXPECT_LT(item.WidthForDisplayMode(DisplayIconAndLabel), 32);
    item.Label = "";
    EXPECT_EQ(item.WidthForDisplayMode(DisplayIconAndLabel), 0);
}

TEST(ZNToolbarItem, IconPlacementPerDisplayMode) {
    auto measure = Picture::NewPicture(1, 1, 32)->Graphics();
    measure->TextFont(ZNToolbarKit::ZNToolbarLabelTextFont());
    measure->TextSize(ZNToolbarKit::ZNToolbarLabelTextSize());

    for (const std::string label : {"A long label here", "Go"}) {
        TestItem item;
        item.Label = label;
        item.Left = 40;
        item.setIcon(solid(32, 32, 0xFF0000));
        const int32_t t = int32_t(measure->StringWidth(label));
        auto bar = Picture::NewPicture(200, 56, 32);
        item.Draw(*bar->Graphics(), ItemNormal, DisplayIconAndLabel);
        const Box b = find(bar, 0xFF0000);
        // The icon is centred over the label: its left edge is half the label width minus half the
        // icon, offset by Left. A 100-pixel label gives 50 - 16 + 40 = 74.
        EXPECT_EQ(b.left, platform::ToInt32(t / 2.0 - 16 + 40)) << label;
        EXPECT_EQ(b.top, 6);
        EXPECT_EQ(b.right - b.left, 31);
    }

    TestItem item;
    item.Label = "Label";
    item.Left = 40;
    item.setIcon(solid(32, 32, 0xFF0000));
    // Icon-only draws the full icon at (40, 4). The small icon is 16 by 16 at (48, 6), 8 pixels in
    // from Left. Label-only and mode 0 draw no icon, so the box stays empty.
    struct Case { int32_t mode; Box box; } cases[] = {
        {DisplayIconOnly, {40, 4, 71, 35}},
        {DisplaySmallIcon, {48, 6, 63, 21}},
        {DisplayLabelOnly, {}},
        {0, {}},
    };
    for (const Case& c : cases) {
        auto bar = Picture::NewPicture(200, 56, 32);
        item.Draw(*bar->Graphics(), ItemNormal, c.mode);
        const Box b = find(bar, 0xFF0000);
        EXPECT_EQ(b.left, c.box.left) << c.mode;
        EXPECT_EQ(b.top, c.box.top) << c.mode;
        EXPECT_EQ(b.right, c.box.right) << c.mode;
        EXPECT_EQ(b.bottom, c.box.bottom) << c.mode;
    }
}

TEST(ZNToolbarItem, StatesPickIconAndLabelColour) {
    TestItem item;
    item.Label = "Locations";
    item.setIcon(solid(32, 32, 0xC86432));
    // Darkest label pixel drawn in each state (the label lies below y = 40).
    auto darkest = [&](int32_t state) {
        auto bar = Picture::NewPicture(120, 56, 32);
        item.Draw(*bar->Graphics(), state, DisplayIconAndLabel);
        int low = 255;
        for (int y = 40; y < 56; ++y)
            for (int x = 0; x < 120; ++x) low = std::min(low, int(px(bar, x, y) & 0xFF));
        return std::make_pair(low, px(bar, 10, 10));
    };
    const auto normal = darkest(ItemNormal);
    EXPECT_LT(normal.first, 60);
    EXPECT_EQ(normal.second, 0xC86432u);
    // A disabled label is drawn light, no channel below 100, and the icon's mask of at least 150
    // lets the white background through.
    const auto disabled = darkest(ItemDisabled);
    EXPECT_GE(disabled.first, 100);
    EXPECT_NE(disabled.second, 0xC86432u);  // the faded icon blends with white
    const auto pressed = darkest(ItemPressed);
    EXPECT_LT(pressed.first, 60);
    EXPECT_EQ(pressed.second, 0x783C1Eu);

    // Each derived icon is made once and kept.
    auto first = item.icon(ItemPressed);
    darkest(ItemPressed);
    EXPECT_EQ(item.icon(ItemPressed), first);

    // A closed item keeps no icons and draws no icon.
    item.Close();
    EXPECT_EQ(item.iconSlots(), 0u);
    auto bar = Picture::NewPicture(120, 56, 32);
    item.Draw(*bar->Graphics(), ItemPressed, DisplayIconAndLabel);
    EXPECT_EQ(px(bar, 10, 10), 0xFFFFFFu);
}
