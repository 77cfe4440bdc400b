/*
 * Draws with KV2Graphics onto fresh white 32-bit pictures and reads the pixels back, mostly
 * through grid, which turns each pixel into a character. The cases cover offsets that add up and
 * move positions but not sizes, polygons that skip their first array element, arrows chosen by a
 * direction code, gradients drawn as one line per ramp colour, the pen-size stack, copying and
 * resetting, and special argument values. They also cover KV2PictureExtras splitting a picture
 * into an image and a mask, and Korvel2Engine sizing a rectangle to its text. Each test builds its
 * own Canvas. Default-constructed KV2Graphics objects share one measuring picture.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvel/core/KV2Point.h"
#include "korvel/core/KV2Rect.h"
#include "korvel/core/Korvel2Engine.h"
#include "korvel/views/KV2Graphics.h"
#include "korvel/views/KV2PictureExtras.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/RGBSurface.h"
#include "zn/KV2Gradient.h"

namespace {

// Pixels compare as 0xRRGGBB with no alpha; the untouched grids show that a new picture reads as
// kWhite everywhere.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;

// A null picture throws here, so a failed allocation fails the test instead of being dereferenced
// later.
std::shared_ptr<platform::Picture> blank(int width, int height) {
    auto picture = platform::Picture::NewPicture(width, height, 32);
    if (!picture) throw std::runtime_error("no picture");
    return picture;
}

// The picture as rows of '#' (not white) and '.' (white).
std::vector<std::string> grid(const std::shared_ptr<platform::Picture>& picture) {
    auto surface = picture->RGBSurface();
    std::vector<std::string> rows;
    for (int y = 0; y < picture->Height(); ++y) {
        std::string row;
        // Only exact white counts as '.', so grey smoothed edges also show as '#'.
        for (int x = 0; x < picture->Width(); ++x) row += surface->Pixel(x, y) == kWhite ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

// A wrapper over a fresh white picture, drawing crisply in red.
struct Canvas {
    explicit Canvas(int width, int height) : picture(blank(width, height)) {
        graphics = std::make_shared<KV2Graphics>(picture->Graphics());
        // Red on white makes every drawn pixel a '#' in grid.
        graphics->ForeColor(kRed);
    }
    // The surface is fetched on each call, so drawing done since the last read is seen.
    uint32_t at(int x, int y) { return picture->RGBSurface()->Pixel(x, y); }
    std::shared_ptr<platform::Picture> picture;
    std::shared_ptr<KV2Graphics> graphics;
};

}  // namespace

// The offsets add up to (3, 2). FillRect(0, 0, 3, 2) therefore covers columns 3 to 5 and rows 2 to
// 3, and its size is not shifted. The line from (-3, 3) to (-2, 3) lands on (0, 5) to (1, 5).
TEST(KV2Graphics, OffsetsMovePositionsButNotSizes) {
    Canvas c(8, 6);
    c.graphics->Offset(2, 1);
    c.graphics->Offset(std::make_shared<KV2Point>(1, 1));  // offsets add up: (3, 2)
    c.graphics->FillRect(0, 0, 3, 2);
    c.graphics->DrawLine(-3, 3, -2, 3);  // both ends offset
    EXPECT_EQ(grid(c.picture), (std::vector<std::string>{
                                   "........",
                                   "........",
                                   "...###..",
                                   "...###..",
                                   "........",
                                   "##......",
                               }));
    EXPECT_FALSE(c.picture->Graphics()->UseOldRenderer());  // switched back after the rectangle
    // Each null argument, including a null context given to the constructor, throws
    // NilObjectException.
    EXPECT_THROW(c.graphics->Offset(std::shared_ptr<KV2Point>()), platform::NilObjectException);
    EXPECT_THROW(c.graphics->FillRect(std::shared_ptr<KV2Rect>()), platform::NilObjectException);
    EXPECT_THROW(KV2Graphics(std::shared_ptr<platform::Graphics>()), platform::NilObjectException);

    Canvas r(6, 5);
    r.graphics->Offset(1, 1);
    // Both ends of the outline are inclusive. A 4 by 3 rectangle at offset (1, 1) has its edges on
    // columns 1 and 4 and on rows 1 and 3.
    r.graphics->DrawRect(std::make_shared<KV2Rect>(0, 0, 4, 3));
    EXPECT_EQ(grid(r.picture), (std::vector<std::string>{
                                   "......",
                                   ".####.",
                                   ".#..#.",
                                   ".####.",
                                   "......",
                               }));
}

TEST(KV2Graphics, PolygonsSkipThePlaceholderAndAreOffset) {
    Canvas c(8, 8);
    c.picture->Graphics()->UseOldRenderer(true);
    c.graphics->Offset(2, 3);
    // Element 0 is skipped. The rest are pairs (0,0), (3,0), (3,3), (0,3), which the offset (2, 3)
    // moves to columns 2 to 5 and rows 3 to 6.
    const std::vector<int32_t> square = {0, 0, 0, 3, 0, 3, 3, 0, 3};
    const auto before = square;
    c.graphics->DrawPolygon(square);
    // The offset is applied to the drawing without altering the points passed in.
    EXPECT_EQ(square, before);
    EXPECT_EQ(grid(c.picture), (std::vector<std::string>{
                                   "........",
                                   "........",
                                   "........",
                                   "..####..",
                                   "..#..#..",
                                   "..#..#..",
                                   "..####..",
                                   "........",
                               }));
    Canvas empty(4, 4);
    // An array holding only the first element, or nothing at all, draws nothing and does not
    // throw.
    empty.graphics->DrawPolygon({0});
    empty.graphics->DrawPolygon({});
    empty.graphics->FillPolygon({0});
    EXPECT_EQ(grid(empty.picture), std::vector<std::string>(4, "...."));
}

TEST(KV2Graphics, ArrowsPointByDirection) {
    struct Case {
        int direction;
        std::vector<std::pair<int, int>> corners;
    };
    // The box is at (0, 0) and is 9 by 6, and its far edges x = 9 and y = 6 are drawn. Direction 0
    // points down with its tip at (4, 6), where 4 is 9 / 2 truncated. Direction 1 points up, 2
    // points left with its tip at (0, 3), and 3 points right.
    const std::vector<Case> cases = {
        {0, {{0, 0}, {9, 0}, {4, 6}}},
        {1, {{0, 6}, {9, 6}, {4, 0}}},
        {2, {{9, 0}, {9, 6}, {0, 3}}},
        {3, {{0, 0}, {0, 6}, {9, 3}}},
    };
    for (const auto& k : cases) {
        Canvas c(12, 10);
        c.picture->Graphics()->UseOldRenderer(true);
        c.graphics->DrawArrow(0, 0, 9, 6, k.direction);
        for (auto [x, y] : k.corners) EXPECT_EQ(c.at(x, y), kRed) << k.direction << " at " << x << "," << y;
        EXPECT_EQ(c.at(10, 7), kWhite);  // nothing beyond x + width, y + height
    }
    Canvas down(12, 10);
    down.picture->Graphics()->UseOldRenderer(true);
    down.graphics->FillArrow(0, 0, 9, 6, 0);
    // The filled arrow pointing down covers its middle, (4, 2), but not the corner beside its tip,
    // (1, 5).
    EXPECT_EQ(down.at(4, 2), kRed);   // inside the triangle
    EXPECT_EQ(down.at(1, 5), kWhite);  // beside its tip

    Canvas none(12, 10);
    // Directions outside 0 to 3, such as 5 and -1, draw nothing for either call.
    none.graphics->DrawArrow(0, 0, 9, 6, 5);
    none.graphics->FillArrow(0, 0, 9, 6, -1);
    EXPECT_EQ(grid(none.picture), std::vector<std::string>(10, "............"));
}

TEST(KV2Graphics, GradientDrawsOneLinePerRampColour) {
    Canvas c(5, 12);
    c.graphics->Offset(1, 1);
    // The final true gives vertical lines. With offset (1, 1), three lines stand at x = 1, 2 and
    // 3, each from y = 1 to y = 10, so a height of 10 covers ten pixels.
    c.graphics->FillGradientRect(0, 0, 3, 10, 0x000000, 0x0000F0, true);
    KV2Gradient ramp;
    ramp.StartColor = 0x000000;
    ramp.EndColor = 0x0000F0;
    const auto colours = ramp.Steps(3);
    for (int i = 0; i < 3; ++i) {
        for (int y = 1; y <= 10; ++y) EXPECT_EQ(c.at(1 + i, y), colours[i]) << i << "," << y;
        EXPECT_EQ(c.at(1 + i, 0), kWhite);
        EXPECT_EQ(c.at(1 + i, 11), kWhite);
    }
    EXPECT_EQ(c.at(4, 5), kWhite);
    // The fore colour is left at the last ramp colour and not restored, while the renderer is
    // switched back.
    EXPECT_EQ(c.picture->Graphics()->ForeColor(), colours[2]);
    EXPECT_FALSE(c.picture->Graphics()->UseOldRenderer());

    Canvas rows(4, 4);
    // With false the lines are rows: rows 1 and 2 span the full width of 4. Equal start and end
    // colours still paint non-white pixels.
    rows.graphics->FillGradientRect(0, 1, 4, 2, 0x102030, 0x102030, false);
    EXPECT_EQ(grid(rows.picture), (std::vector<std::string>{"....", "####", "####", "...."}));

    // The far end of each line wraps like every other position: a height of
    // the 32-bit minimum ends the line at the maximum, so the column is full.
    Canvas extreme(2, 3);
    extreme.graphics->FillGradientRect(0, 0, 1, INT32_MIN, 0x000000, 0x0000F0, true);
    EXPECT_EQ(grid(extreme.picture), (std::vector<std::string>{"#.", "#.", "#."}));

    Canvas nothing(3, 3);
    // A width of 0 draws no line and leaves the fore colour red.
    nothing.graphics->FillGradientRect(0, 0, 0, 3, 0x000000, 0x0000FF, true);
    EXPECT_EQ(grid(nothing.picture), std::vector<std::string>(3, "..."));
    EXPECT_EQ(nothing.picture->Graphics()->ForeColor(), kRed);
}

TEST(KV2Graphics, PenStackRestoresTheWrappedPen) {
    Canvas c(2, 2);
    auto context = c.picture->Graphics();
    context->PenWidth(3);
    context->PenHeight(4);
    // The pen is wrapped only after it is set to 3 by 4, so that pen is what the wrapper seeds its
    // stack with.
    KV2Graphics g(context);
    g.PushPenSize(2, 2);
    g.PushPenSize(5, 6);
    EXPECT_EQ(context->PenWidth(), 5);
    g.PopPenSize();
    EXPECT_EQ(context->PenWidth(), 2);
    g.PopPenSize();
    g.PopPenSize();  // the seed: the pen the context had when wrapped
    EXPECT_EQ(context->PenWidth(), 3);
    EXPECT_EQ(context->PenHeight(), 4);
    context->PenWidth(1);
    // Popping past the seed throws OutOfBoundsException and leaves the pen as it was set directly.
    EXPECT_THROW(g.PopPenSize(), platform::OutOfBoundsException);
    EXPECT_EQ(context->PenWidth(), 1);
}

TEST(KV2Graphics, CopyResetAndMeasuringWrappers) {
    Canvas c(4, 3);
    c.graphics->Offset(2, 1);
    c.graphics->Background = blank(1, 1);
    // The copy shares the context and the Background picture and copies the offset and Width.
    // Offsetting the copy does not move the original.
    auto copy = c.graphics->Copy();
    EXPECT_EQ(copy->Context(), c.graphics->Context());
    EXPECT_EQ(copy->xoffset, 2);
    EXPECT_EQ(copy->Background, c.graphics->Background);
    EXPECT_EQ(copy->Width, 4);
    copy->Offset(5, 5);
    EXPECT_EQ(c.graphics->xoffset, 2);

    // A default-constructed wrapper is 1 by 1 and draws into the shared measuring picture, so all
    // such wrappers share one context.
    KV2Graphics measuring;
    KV2Graphics another;
    EXPECT_EQ(measuring.Width, 1);
    EXPECT_EQ(measuring.Height, 1);
    EXPECT_EQ(measuring.Context(), another.Context());
    EXPECT_EQ(measuring.Context(), KV2Graphics::getSharedMeasuringPic()->Graphics());

    // A null context falls back to the measuring context. The offsets are assigned and not added,
    // and Background is cleared.
    c.graphics->Reset(nullptr, 7, 8, nullptr);
    EXPECT_EQ(c.graphics->Context(), measuring.Context());
    EXPECT_EQ(c.graphics->xoffset, 7);  // set, not added
    EXPECT_EQ(c.graphics->yoffset, 8);
    EXPECT_EQ(c.graphics->Background, nullptr);
    // Resetting onto a real context takes Width and Height from it, here 4 by 3.
    c.graphics->Reset(c.picture->Graphics(), 0, 0, nullptr);
    EXPECT_EQ(c.graphics->Width, 4);
    EXPECT_EQ(c.graphics->Height, 3);
}

TEST(KV2Graphics, DrawPictureAndStringSpecialValues) {
    auto red = blank(2, 2);
    red->Graphics()->ForeColor(kRed);
    red->Graphics()->FillRect(0, 0, 2, 2);
    Canvas c(5, 5);
    c.graphics->Offset(1, 2);
    // At offset (1, 2), the 2 by 2 red picture lands on columns 1 to 2 and rows 2 to 3.
    c.graphics->DrawPicture(red, 0, 0, -1, 40, 9, 9, 1, 1);  // natural size, the rest ignored
    EXPECT_EQ(grid(c.picture), (std::vector<std::string>{".....", ".....", ".##..", ".##..", "....."}));

    // Wrap width -1 neither wraps nor condenses.
    const std::string text = "Wide words wrap";
    Canvas wrapped(60, 40), plain(60, 40);
    wrapped.graphics->DrawString(text, 2, 12, -1, true);
    plain.picture->Graphics()->ForeColor(kRed);
    // The reference draws straight on the context with wrap width 0 and no condensing.
    plain.picture->Graphics()->DrawString(text, 2, 12, 0, false);
    EXPECT_EQ(grid(wrapped.picture), grid(plain.picture));
    Canvas condensed(60, 40);
    // A positive wrap width with condensing changes the pixels.
    condensed.graphics->DrawString(text, 2, 12, 20, true);
    EXPECT_NE(grid(condensed.picture), grid(plain.picture));
}

TEST(KV2Graphics, PutBackgroundCopiesTheOffsetPartOfTheBackground) {
    auto background = blank(6, 6);
    background->RGBSurface()->Pixel(3, 4, kRed);
    background->RGBSurface()->Pixel(4, 5, 0x00FF00);
    Canvas c(2, 2);
    auto target = blank(2, 2);
    // With no Background the target is left untouched and nothing throws.
    c.graphics->PutBackground(target, 0, 0);  // no background: untouched
    EXPECT_EQ(grid(target), (std::vector<std::string>{"..", ".."}));
    c.graphics->Background = background;
    c.graphics->Offset(1, 1);
    // The source origin is the position plus the offset, (2+1, 3+1). So target (0, 0) takes
    // background (3, 4), which is red, and target (1, 1) takes (4, 5), which is green.
    c.graphics->PutBackground(target, 2, 3);
    auto px = target->RGBSurface();
    EXPECT_EQ(px->Pixel(0, 0), kRed);
    EXPECT_EQ(px->Pixel(1, 1), 0x00FF00u);
    EXPECT_EQ(px->Pixel(1, 0), kWhite);
    EXPECT_EQ(grid(c.picture), (std::vector<std::string>{"..", ".."}));  // the context is not touched
    // A null target throws even when a Background is set.
    EXPECT_THROW(c.graphics->PutBackground(nullptr, 0, 0), platform::NilObjectException);
}

TEST(KV2Graphics, ArcsLieInTheirBox) {
    // The arc's angles are in radians, so 0 to 2π is a full turn.
    const double fullCircle = 2 * M_PI;
    Canvas outline(14, 14), filled(14, 14);
    outline.graphics->Offset(1, 1);
    filled.graphics->Offset(1, 1);
    outline.graphics->DrawArc(2, 2, 8, 8, 0, fullCircle);
    filled.graphics->FillArc(2, 2, 8, 8, 0, fullCircle);
    for (auto* c : {&outline, &filled}) {
        const auto rows = grid(c->picture);
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 14; ++x) {
                // The box is 3..11 after the offset; a smoothed edge may
                // touch one pixel more.
                const bool inBox = x >= 2 && x <= 12 && y >= 2 && y <= 12;
                if (!inBox) {
                    EXPECT_EQ(rows[y][x], '.') << x << "," << y;
                }
            }
        }
    }
    EXPECT_NE(filled.at(7, 7), kWhite);   // the centre is filled
    EXPECT_EQ(outline.at(7, 7), kWhite);  // an outline only
    EXPECT_NE(outline.at(3, 7), kWhite);  // left and right of the inscribed circle
    EXPECT_NE(outline.at(11, 7), kWhite);
}

TEST(KV2PictureExtras, TopHalfBecomesThePictureAndBottomHalfItsMask) {
    auto source = blank(4, 8);
    auto px = source->RGBSurface();
    px->Pixel(0, 0, kRed);
    px->Pixel(3, 3, 0x0000FF);
    // In the lower half, black marks where the mask shows the image.
    px->Pixel(1, 4, 0x000000);  // mask: black = shown
    px->Pixel(2, 7, 0x000000);
    // The upper rows 0 to 3 become the image and rows 4 to 7 its mask. So (1, 4) maps to mask (1,
    // 0), and (2, 7) maps to mask (2, 3).
    auto result = KV2PictureExtras::PictureAndMask(source);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Width(), 4);
    EXPECT_EQ(result->Height(), 4);
    auto image = result->RGBSurface();
    EXPECT_EQ(image->Pixel(0, 0), kRed);
    EXPECT_EQ(image->Pixel(3, 3), 0x0000FFu);
    EXPECT_EQ(image->Pixel(1, 0), kWhite);
    ASSERT_TRUE(result->HasMask());
    EXPECT_EQ(grid(result->Mask(false)), (std::vector<std::string>{".#..", "....", "....", "..#."}));
    // A null source throws NilObjectException.
    EXPECT_THROW(KV2PictureExtras::PictureAndMask(nullptr), platform::NilObjectException);

    auto odd = KV2PictureExtras::PictureAndMask(blank(3, 5));  // 2.5 rows truncate to 2
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->Height(), 2);
}

TEST(Korvel2Engine, AutoSizeRectMeasuresTheText) {
    auto rect = std::make_shared<KV2Rect>(5, 6, 0, 0);
    // With no graphics given, the text is measured as a default wrapper at text size 0 in "System"
    // would measure it. Width and height are set and the left and top are kept.
    Korvel2Engine::KV2AutoSizeRectForString("Sample text", rect, nullptr);
    KV2Graphics measure;
    measure.TextSize(0);
    measure.TextFont("System");
    EXPECT_EQ(rect->width, measure.StringWidth("Sample text"));
    EXPECT_EQ(rect->height, measure.TextHeight());
    EXPECT_GT(rect->width, 0);
    EXPECT_EQ(rect->left, 5);
    EXPECT_EQ(rect->top, 6);

    // A given graphics is measured in its own font.
    Canvas c(10, 10);
    c.graphics->TextSize(40);
    Korvel2Engine::KV2AutoSizeRectForString("Sample text", rect, c.graphics);
    EXPECT_EQ(rect->width, c.graphics->StringWidth("Sample text"));
    EXPECT_GT(rect->height, measure.TextHeight());
    // A null rectangle throws, even with no graphics given.
    EXPECT_THROW(Korvel2Engine::KV2AutoSizeRectForString("x", nullptr, nullptr), platform::NilObjectException);
}
