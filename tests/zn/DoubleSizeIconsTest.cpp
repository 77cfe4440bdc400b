// Double-size pictures through the toolbar's picture work: the split of a
// stacked picture and the derived pressed and disabled icons keep every
// stored pixel, so icons stay sharp on dense screens.
#include <gtest/gtest.h>

#include "platform/Picture.h"
#include "platform/RGBSurface.h"
#include "zn/ZNGraphics.h"
#include "zn/ZNToolbarItem.h"

using platform::Picture;

namespace {

uint32_t px(const std::shared_ptr<Picture>& pic, int x, int y) { return pic->RGBSurface()->Pixel(x, y); }

class DerivingItem : public ZNToolbarItem {
public:
    using ZNToolbarItem::DrawDisabled;
    using ZNToolbarItem::DrawPressed;
};

// A double-size 32 x 32 icon whose odd stored rows differ from the even ones:
// detail that a single-size copy cannot hold.
std::shared_ptr<Picture> finelyStriped() {
    auto icon = Picture::NewPicture(32, 32, 32, 2);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            icon->RGBSurface()->Pixel(x, y, y % 2 ? 0xC86432 : 0x3264C8);
            icon->Mask(true)->RGBSurface()->Pixel(x, y, y % 2 ? 0x000000 : 0x646464);
        }
    return icon;
}

}  // namespace

TEST(DoubleSizeIcons, SplitKeepsEveryStoredPixelOfBothHalves) {
    auto stacked = Picture::NewPicture(32, 64, 32, 2);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x) stacked->RGBSurface()->Pixel(x, y, uint32_t(y) << 8 | uint32_t(x));
    auto split = ZNGraphics::PictureAndMask(stacked);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->Scale(), 2);
    EXPECT_EQ(split->Width(), 32);
    EXPECT_EQ(split->Height(), 32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(px(split, x, y), uint32_t(y) << 8 | uint32_t(x)) << x << "," << y;
            ASSERT_EQ(px(split->Mask(), x, y), uint32_t(y + 64) << 8 | uint32_t(x)) << x << "," << y;
        }
}

TEST(DoubleSizeIcons, PressedAndDisabledIconsKeepTheDetail) {
    auto icon = finelyStriped();
    DerivingItem item;
    auto pressed = item.DrawPressed(icon);
    auto disabled = item.DrawDisabled(icon);
    for (const auto& derived : {pressed, disabled}) {
        EXPECT_EQ(derived->Scale(), 2);
        EXPECT_EQ(derived->Width(), 32);
        EXPECT_EQ(derived->Mask()->Scale(), 2);
    }
    for (int y : {0, 1, 62, 63})
        for (int x : {0, 1, 63}) {
            EXPECT_EQ(px(pressed, x, y), y % 2 ? 0x783C1Eu : 0x1E3C78u) << x << "," << y;
            EXPECT_EQ(px(pressed->Mask(), x, y), y % 2 ? 0x000000u : 0x646464u) << x << "," << y;
            EXPECT_EQ(px(disabled, x, y), y % 2 ? 0xC86432u : 0x3264C8u) << x << "," << y;
            EXPECT_EQ(px(disabled->Mask(), x, y), 0x969696u) << x << "," << y;
        }
}
