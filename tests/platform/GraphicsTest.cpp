// Drawing on small pictures, checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ArcShape.h"
#include "platform/Exceptions.h"
#include "platform/FolderItem.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/RGBSurface.h"
#include "platform/RectShape.h"

using platform::Graphics;
using platform::Picture;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;

std::shared_ptr<Picture> newPic(int w, int h) {
    auto pic = Picture::NewPicture(w, h, 32);
    EXPECT_NE(pic, nullptr);
    return pic;
}

uint32_t px(const std::shared_ptr<Picture>& pic, int x, int y) {
    return pic->RGBSurface()->Pixel(x, y);
}

// The picture as rows of '#' (not white) and '.' (white).
std::vector<std::string> shape(const std::shared_ptr<Picture>& pic) {
    std::vector<std::string> rows;
    for (int y = 0; y < pic->Height(); ++y) {
        std::string row;
        for (int x = 0; x < pic->Width(); ++x) row += px(pic, x, y) == kWhite ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

std::string tempPath(const std::string& name) {
    return (std::filesystem::path(std::getenv("TMPDIR")) / name).string();
}

}  // namespace

TEST(Picture, NewPictureIsWhiteAndRefusesBadSizes) {
    auto pic = newPic(3, 2);
    EXPECT_EQ(pic->Width(), 3);
    EXPECT_EQ(pic->Height(), 2);
    EXPECT_EQ(pic->Depth(), 32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(px(pic, x, y), kWhite);
    EXPECT_FALSE(pic->HasMask());
    EXPECT_EQ(pic->Graphics()->Width(), 3);
    EXPECT_EQ(pic->Graphics()->Height(), 2);

    struct Bad { int w, h, depth; } bad[] = {{0, 5, 32}, {5, 0, 32}, {-1, 5, 32}, {5, 5, 0},
                                             {5, 5, 7},  {1 << 20, 1 << 20, 32}};
    for (const Bad& b : bad)
        EXPECT_EQ(Picture::NewPicture(b.w, b.h, b.depth), nullptr) << b.w << "x" << b.h << "@" << b.depth;
    EXPECT_NE(Picture::NewPicture(1, 1, 1), nullptr);  // the measuring scratch picture
}

TEST(Picture, SameGraphicsSurfaceAndMaskOnEveryCall) {
    auto pic = newPic(4, 4);
    EXPECT_EQ(pic->Graphics(), pic->Graphics());
    EXPECT_EQ(pic->RGBSurface(), pic->RGBSurface());
    EXPECT_EQ(pic->Mask(false), nullptr);
    auto mask = pic->Mask(true);
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(pic->HasMask());
    EXPECT_EQ(pic->Mask(), mask);
    EXPECT_EQ(mask->Width(), 4);
    EXPECT_EQ(mask->Height(), 4);
    EXPECT_EQ(px(mask, 0, 0), kBlack);  // a new mask shows everything
    EXPECT_EQ(mask->Mask(), nullptr);   // a mask has no mask of its own
}

TEST(Picture, GraphicsAndSurfaceOutliveThePicture) {
    auto pic = newPic(2, 2);
    auto g = pic->Graphics();
    auto s = pic->RGBSurface();
    pic.reset();
    g->ForeColor(kRed);
    g->FillRect(0, 0, 1, 1);
    EXPECT_EQ(s->Pixel(0, 0), kRed);
    // The drawing context alone keeps the pixels it draws on.
    auto alone = newPic(2, 2)->Graphics();
    alone->FillRect(0, 0, 2, 2);
    alone->DrawLine(0, 0, 1, 1);
}

TEST(RGBSurface, PixelsAndTransform) {
    auto pic = newPic(2, 1);
    auto s = pic->RGBSurface();
    s->Pixel(0, 0, 0x102030);
    s->Pixel(1, 0, 0xC89632);
    s->Pixel(5, 5, kBlack);  // outside: ignored
    EXPECT_EQ(s->Pixel(0, 0), 0x102030u);
    EXPECT_EQ(s->Pixel(-1, 0), 0u);
    std::array<uint8_t, 256> map{};
    for (int v = 0; v < 256; ++v) map[v] = uint8_t(std::max(v, 150));
    s->Transform(map);
    EXPECT_EQ(s->Pixel(0, 0), 0x969696u);
    EXPECT_EQ(s->Pixel(1, 0), 0xC89696u);
}

// Axis-aligned lines and rectangles are pixel-exact with and without
// antialiasing; the pen hangs below and right of the path.
TEST(Graphics, LinesAndRectanglesArePixelExact) {
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old renderer" : "antialiased");
        auto pic = newPic(6, 5);
        auto g = pic->Graphics();
        g->UseOldRenderer(old);
        g->DrawLine(1, 0, 4, 0);
        g->DrawLine(0, 1, 0, 3);
        g->DrawRect(2, 2, 4, 3);
        EXPECT_EQ(shape(pic), (std::vector<std::string>{
                                  ".####.",
                                  "#.....",
                                  "#.####",
                                  "#.#..#",
                                  "..####",
                              }));

        auto fill = newPic(4, 3);
        auto fg = fill->Graphics();
        fg->UseOldRenderer(old);
        fg->ForeColor(kRed);
        fg->FillRect(1, 1, 2, 5);  // clipped at the bottom
        fg->PenWidth(2);
        fg->PenHeight(2);
        fg->ForeColor(kBlack);
        fg->DrawLine(0, 0, 0, 0);  // a 2 x 2 dot
        EXPECT_EQ(px(fill, 1, 1), kBlack);
        EXPECT_EQ(px(fill, 2, 1), kRed);
        EXPECT_EQ(px(fill, 2, 2), kRed);
        EXPECT_EQ(px(fill, 3, 1), kWhite);
        EXPECT_EQ(shape(fill), (std::vector<std::string>{"##..", "###.", ".##."}));
        fg->ClearRect(0, 0, 2, 3);
        EXPECT_EQ(shape(fill), (std::vector<std::string>{"....", "..#.", "..#."}));
    }
}

TEST(Graphics, EmptyAndNegativeRectanglesDrawNothing) {
    auto pic = newPic(4, 4);
    auto g = pic->Graphics();
    g->FillRect(1, 1, 0, 3);
    g->FillRect(1, 1, -2, 3);
    g->DrawRect(0, 0, 3, -1);
    g->FillOval(0, 0, 0, 4);
    g->PenWidth(0);
    g->DrawLine(0, 0, 3, 3);
    EXPECT_EQ(shape(pic), std::vector<std::string>(4, "...."));
}

TEST(Graphics, PolygonsSkipElementZero) {
    auto pic = newPic(5, 5);
    auto g = pic->Graphics();
    g->UseOldRenderer(true);
    // Element 0 is not a coordinate: a 4 x 4 square from (1, 1).
    g->FillPolygon({99, 1, 1, 5, 1, 5, 5, 1, 5});
    EXPECT_EQ(shape(pic), (std::vector<std::string>{".....", ".####", ".####", ".####", ".####"}));

    auto outline = newPic(4, 4);
    auto og = outline->Graphics();
    og->DrawPolygon({0, 0, 0, 3, 0, 3, 3, 0, 3});  // closed: four sides
    EXPECT_EQ(shape(outline), (std::vector<std::string>{"####", "#..#", "#..#", "####"}));
    og->ForeColor(kRed);
    og->DrawPolygon({});
    og->DrawPolygon({0});
    og->FillPolygon({0, 1, 1, 2, 2});  // fewer than three points
    EXPECT_EQ(px(outline, 1, 1), kWhite);
}

TEST(Graphics, DiagonalLineSweepsThePen) {
    auto pic = newPic(4, 4);
    auto g = pic->Graphics();
    g->UseOldRenderer(true);
    g->DrawLine(0, 0, 3, 3);
    EXPECT_EQ(shape(pic), (std::vector<std::string>{"#...", ".#..", "..#.", "...#"}));
}

TEST(Graphics, OvalsAndArcs) {
    auto pic = newPic(20, 20);
    auto g = pic->Graphics();
    g->FillOval(0, 0, 20, 20);
    EXPECT_EQ(px(pic, 10, 10), kBlack);
    EXPECT_EQ(px(pic, 0, 0), kWhite);
    EXPECT_EQ(px(pic, 19, 19), kWhite);

    auto ring = newPic(20, 20);
    ring->Graphics()->DrawOval(0, 0, 20, 20);
    EXPECT_EQ(px(ring, 10, 10), kWhite);
    EXPECT_NE(px(ring, 10, 0), kWhite);
    EXPECT_NE(px(ring, 0, 10), kWhite);

    // A filled quarter wedge from three o'clock clockwise: the lower right.
    auto wedge = newPic(20, 20);
    platform::ArcShape arc;
    arc.Width = 20;
    arc.Height = 20;
    arc.StartAngle = 0;
    arc.ArcAngle = 3.14159265358979 / 2;
    arc.FillColor = kRed;
    wedge->Graphics()->DrawObject(arc, 10, 10);
    EXPECT_EQ(px(wedge, 14, 14), kRed);
    EXPECT_EQ(px(wedge, 5, 5), kWhite);
    EXPECT_EQ(px(wedge, 14, 5), kWhite);
    EXPECT_EQ(px(wedge, 5, 14), kWhite);

    auto box = newPic(10, 10);
    platform::RectShape rect;
    rect.Width = 4;
    rect.Height = 2;
    box->Graphics()->DrawObject(rect, 5, 5);
    EXPECT_EQ(shape(box)[4], "...####...");
    EXPECT_EQ(shape(box)[5], "...####...");
    EXPECT_EQ(shape(box)[6], "..........");
}

// A masked picture drawn with the mask as alpha: black shows, white hides,
// grey blends; source and destination rectangles pick and scale.
TEST(Graphics, DrawPictureWithMaskAndRectangles) {
    auto src = newPic(3, 1);
    src->RGBSurface()->Pixel(0, 0, kRed);
    src->RGBSurface()->Pixel(1, 0, kRed);
    src->RGBSurface()->Pixel(2, 0, kRed);
    auto mask = src->Mask(true)->RGBSurface();
    mask->Pixel(0, 0, 0x000000);
    mask->Pixel(1, 0, 0xFFFFFF);
    mask->Pixel(2, 0, 0x808080);

    auto dst = newPic(3, 1);
    dst->Graphics()->ForeColor(kBlack);
    dst->Graphics()->FillRect(0, 0, 3, 1);
    dst->Graphics()->DrawPicture(src, 0, 0);
    EXPECT_EQ(px(dst, 0, 0), kRed);
    EXPECT_EQ(px(dst, 1, 0), kBlack);
    const uint32_t blended = px(dst, 2, 0);
    EXPECT_NEAR(int(blended >> 16), 127, 2);
    EXPECT_EQ(blended & 0xFFFF, 0u);

    // Source rectangle, unscaled, then scaled up 2x; NaturalSize = own size.
    auto grid = newPic(2, 2);
    grid->RGBSurface()->Pixel(1, 1, kRed);
    auto out = newPic(4, 4);
    auto og = out->Graphics();
    og->UseOldRenderer(true);
    og->DrawPicture(grid, 0, 0, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(px(out, 0, 0), kRed);
    EXPECT_EQ(px(out, 1, 0), kWhite);
    og->DrawPicture(grid, 0, 0, 4, 4, 0, 0, Graphics::NaturalSize, Graphics::NaturalSize);
    EXPECT_EQ(shape(out), (std::vector<std::string>{"....", "....", "..##", "..##"}));

    EXPECT_THROW(og->DrawPicture(nullptr, 0, 0), platform::NilObjectException);
}

TEST(Graphics, TransparentWhiteIsNotDrawn) {
    auto src = newPic(2, 1);
    src->RGBSurface()->Pixel(0, 0, kRed);
    src->Transparent(1);
    auto dst = newPic(2, 1);
    dst->Graphics()->FillRect(0, 0, 2, 1);
    dst->Graphics()->DrawPicture(src, 0, 0);
    EXPECT_EQ(px(dst, 0, 0), kRed);
    EXPECT_EQ(px(dst, 1, 0), kBlack);
}

TEST(Picture, SaveAndOpenKeepPixelsAndMask) {
    auto pic = newPic(2, 1);
    pic->RGBSurface()->Pixel(0, 0, 0x123456);
    pic->Mask(true)->RGBSurface()->Pixel(1, 0, 0xFFFFFF);
    const std::string path = tempPath("saved.png");
    ASSERT_TRUE(pic->SavePNG(path));
    auto back = Picture::Open(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(px(back, 0, 0), 0x123456u);
    ASSERT_TRUE(back->HasMask());
    EXPECT_EQ(px(back->Mask(), 0, 0), kBlack);
    EXPECT_EQ(px(back->Mask(), 1, 0), kWhite);

    auto viaItem = platform::FolderItem(path).OpenAsPicture();
    ASSERT_NE(viaItem, nullptr);
    EXPECT_EQ(px(viaItem, 0, 0), 0x123456u);

    // A picture without a mask comes back without one.
    auto plain = newPic(1, 1);
    ASSERT_TRUE(plain->SavePNG(tempPath("plain.png")));
    EXPECT_FALSE(Picture::Open(tempPath("plain.png"))->HasMask());

    EXPECT_EQ(Picture::Open(tempPath("missing.png")), nullptr);
    EXPECT_EQ(platform::FolderItem(tempPath("missing.png")).OpenAsPicture(), nullptr);
    std::ofstream(tempPath("junk.png")) << "not an image";
    EXPECT_EQ(Picture::Open(tempPath("junk.png")), nullptr);
}

TEST(Graphics, TextMeasuresWrapsAndCondenses) {
    auto pic = newPic(200, 100);
    auto g = pic->Graphics();
    g->TextFont("System");
    g->TextSize(12);
    const double small = g->StringWidth("Odometer");
    g->TextSize(24);
    const double large = g->StringWidth("Odometer");
    EXPECT_GT(small, 0);
    EXPECT_NEAR(large, 2 * small, small * 0.2);
    EXPECT_EQ(g->StringWidth(""), 0);
    g->Bold(true);
    EXPECT_GT(g->StringWidth("Odometer"), large);
    g->Bold(false);

    g->TextSize(12);
    const int lineHeight = g->TextHeight();
    EXPECT_GT(lineHeight, g->TextAscent());
    EXPECT_EQ(g->StringHeight("one line", 0), lineHeight);
    EXPECT_EQ(g->StringHeight("two\rlines", 0), 2 * lineHeight);
    // A blank line in wrapped text keeps its place.
    EXPECT_EQ(g->StringHeight("above\r\rbelow", 150), 3 * lineHeight);
    EXPECT_EQ(g->StringHeight("above\n\nbelow", 0), 3 * lineHeight);
    const std::string words = "alpha beta gamma delta";
    const double oneWord = g->StringWidth("gamma ");
    EXPECT_GE(g->StringHeight(words, oneWord + 2), 3 * lineHeight);
    // TextSize 0 is the font's default size; SmallSystem's is smaller.
    g->TextSize(0);
    const double systemDefault = g->StringWidth("Odometer");
    g->TextFont("SmallSystem");
    EXPECT_LT(g->StringWidth("Odometer"), systemDefault);

    // The baseline is y: ink above it, none far below it.
    g->TextFont("System");
    g->TextSize(20);
    g->DrawString("HHHH", 10, 40);
    auto inkInRows = [&](int y0, int y1, int x0, int x1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (px(pic, x, y) != kWhite) return true;
        return false;
    };
    EXPECT_TRUE(inkInRows(40 - g->TextAscent(), 40, 10, 200));
    EXPECT_FALSE(inkInRows(41, 100, 0, 200));
    EXPECT_FALSE(inkInRows(0, 100, 0, 9));

    // Condensed text stays on one line inside the width.
    auto c = newPic(200, 100);
    auto cg = c->Graphics();
    cg->TextSize(20);
    cg->DrawString("a long line that cannot fit", 0, 30, 60, true);
    bool inkRight = false, inkBelow = false;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (px(c, x, y) != kWhite) {
                inkRight = inkRight || x >= 62;
                inkBelow = inkBelow || y > 36;
            }
    EXPECT_FALSE(inkRight);
    EXPECT_FALSE(inkBelow);

    // Wrapped text draws the words of each line, line under line, as they
    // would be drawn one by one.
    auto wrapped = newPic(120, 60);
    auto one = newPic(120, 60);
    for (const auto& p : {wrapped, one}) {
        p->Graphics()->TextFont("System");
        p->Graphics()->TextSize(12);
    }
    const int ascent = one->Graphics()->TextAscent(), height = one->Graphics()->TextHeight();
    wrapped->Graphics()->DrawString("alpha beta gamma", 0, ascent, one->Graphics()->StringWidth("alpha beta") + 4);
    one->Graphics()->DrawString("alpha beta", 0, ascent);
    one->Graphics()->DrawString("gamma", 0, ascent + height);
    EXPECT_EQ(shape(wrapped), shape(one));
    EXPECT_NE(shape(one), shape(newPic(120, 60)));
}

// A text runs in the direction of its first letter that has one, and one
// too long for its limit is shortened at its end as it reads: the ellipsis
// stands at the left of a right-to-left line, at the right of a
// left-to-right one. Either way x is the line's left end and the line stays
// within the limit. Seen in the ink: the ellipsis is the one mark at an end
// of the line with nothing above its low dots.
TEST(Graphics, TextRunsInItsOwnDirectionAndIsShortenedAtItsEnd) {
    struct Case {
        const char* text;
        bool rightToLeft;
        bool shortened;
    } cases[] = {
        {"עבודה ( תל אביב - ירושלים ) : ביקור לקוח", true, true},
        {"عمل ( تل أبيب - القدس ) : زيارة عميل", true, true},
        {"( תל אביב - ירושלים ) : ביקור לקוח", true, true},  // a bracket before the first letter
        {"12 ביקור לקוח בתל אביב ובירושלים", true, true},   // digits before it
        {"Work ( תל אביב - ירושלים ) : ביקור לקוח", false, true},
        {"12 Main Street, Springfield, Ohio", false, true},
        {"עבודה", true, false},
    };
    constexpr int x = 20, limit = 140, baseline = 28;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto pic = newPic(x + limit + 40, 40);
        auto g = pic->Graphics();
        g->TextFont("System");
        g->TextSize(16);
        g->DrawString(c.text, x, baseline, limit, true);
        const int dotTop = baseline - g->TextAscent() / 3;  // dots stay below this row
        const int markWidth = int(g->StringWidth("\xE2\x80\xA6") * 0.6);

        int inkLeft = pic->Width(), inkRight = -1;
        for (int col = 0; col < pic->Width(); ++col)
            for (int row = 0; row < pic->Height(); ++row)
                if (px(pic, col, row) != kWhite) {
                    inkLeft = std::min(inkLeft, col);
                    inkRight = std::max(inkRight, col);
                }
        ASSERT_GE(inkRight, 0);
        EXPECT_LE(inkLeft - x, 3);
        EXPECT_GE(inkLeft, x);
        EXPECT_LT(inkRight, x + limit);
        // Whether the columns from..to hold only low dots.
        auto onlyDots = [&](int from, int to) {
            for (int col = from; col <= to; ++col)
                for (int row = 0; row < dotTop; ++row)
                    if (px(pic, col, row) != kWhite) return false;
            return true;
        };
        EXPECT_EQ(onlyDots(inkLeft, inkLeft + markWidth), c.shortened && c.rightToLeft);
        EXPECT_EQ(onlyDots(inkRight - markWidth, inkRight), c.shortened && !c.rightToLeft);
    }
}

TEST(Graphics, StandardIconsDrawSomething) {
    auto pic = newPic(32, 96);
    auto g = pic->Graphics();
    g->DrawStopIcon(0, 0);
    g->DrawNoteIcon(0, 32);
    g->DrawCautionIcon(0, 64);
    for (int band = 0; band < 3; ++band) {
        int ink = 0;
        for (int y = band * 32; y < band * 32 + 32; ++y)
            for (int x = 0; x < 32; ++x) ink += px(pic, x, y) != kWhite;
        EXPECT_GT(ink, 50) << band;
    }
    EXPECT_NE(g->Handle(2), 0);
    EXPECT_EQ(g->Handle(1), 0);
    g->NextPage();  // not a print job: nothing happens
}

// Positions and sizes near the 32-bit limits (a drawing wrapper's offsets
// wrap there) draw what lies on the picture and nothing else: no integer
// overflow in the pixel arithmetic, and no pixel-by-pixel walk along a line
// billions of pixels long.
TEST(Graphics, CoordinatesNearTheIntegerLimitsDrawOnlyWhatIsVisible) {
    constexpr int kMax = INT32_MAX, kMin = INT32_MIN;
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old renderer" : "antialiased");
        auto fill = newPic(5, 4);
        auto fg = fill->Graphics();
        fg->UseOldRenderer(old);
        fg->FillRect(2, 1, kMax, kMax);
        fg->FillRect(kMin, kMin, kMax, kMax);  // ends far above and left of the picture
        fg->FillRect(kMax - 1, 0, kMax, 3);
        EXPECT_EQ(shape(fill), (std::vector<std::string>{".....", "..###", "..###", "..###"}));
        fg->ClearRect(3, 2, kMax, kMax);
        EXPECT_EQ(shape(fill), (std::vector<std::string>{".....", "..###", "..#..", "..#.."}));

        auto frame = newPic(5, 4);
        auto rg = frame->Graphics();
        rg->UseOldRenderer(old);
        rg->DrawRect(1, 1, kMax, kMax);  // only the top and left sides are on the picture
        EXPECT_EQ(shape(frame), (std::vector<std::string>{".....", ".####", ".#...", ".#..."}));

        auto lines = newPic(5, 5);
        auto lg = lines->Graphics();
        lg->UseOldRenderer(old);
        lg->DrawLine(1, 0, kMax, 0);
        lg->DrawLine(0, kMin, 0, kMax);
        lg->DrawLine(kMin, kMin, kMax, kMax);  // slope 1: through (0, 0), (1, 1), ...
        lg->DrawLine(kMax, 4, kMin, 4);
        const auto drawn = shape(lines);
        EXPECT_EQ(drawn[0], "#####");
        EXPECT_EQ(drawn[4], "#####");
        for (int y = 1; y < 4; ++y) {
            EXPECT_EQ(drawn[y][0], '#') << y;
            EXPECT_EQ(drawn[y][y], '#') << y;
        }
        EXPECT_EQ(drawn[1][3], '.');
        EXPECT_EQ(drawn[3][1], '.');

        auto pen = newPic(4, 4);
        auto pg = pen->Graphics();
        pg->UseOldRenderer(old);
        pg->PenWidth(kMax);
        pg->PenHeight(kMax);
        pg->DrawRect(1, 1, 2, 2);
        pg->DrawLine(3, 3, 3, 3);
        EXPECT_EQ(shape(pen), (std::vector<std::string>{"....", ".##.", ".##.", "...#"}));
    }
}
