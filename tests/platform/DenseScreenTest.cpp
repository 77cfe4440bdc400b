// Drawing on dense screens. These tests run in the ordinary suite (one device
// pixel per pixel) and again with Qt's screen scale at 2 and 1.5 (see
// tests/CMakeLists.txt): the canvas must then hold a device pixel for every
// screen pixel, not a stretched single-size image, and double-size pictures
// must keep their detail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/RGBSurface.h"
#include "platform/Window.h"
#include "support/WindowTeardown.h"

using namespace platform;

namespace {

// The screen scale the test process runs at (Qt's QT_SCALE_FACTOR).
double screenScale() {
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    return factor && *factor ? std::atof(factor) : 1.0;
}

constexpr int kWidth = 120, kHeight = 40;

// A white board with text, a one-pixel line and a diagonal.
void drawSample(Graphics& g) {
    g.ForeColor(0xFFFFFF);
    g.FillRect(0, 0, kWidth, kHeight);
    g.ForeColor(0x000000);
    g.TextSize(13);
    g.DrawString("Trip 12,345 km", 4, 18);
    g.DrawLine(0, 30, 100, 30);
    g.DrawLine(0, 39, 119, 32);
}

std::shared_ptr<Picture> drawnPicture(int scale) {
    auto picture = Picture::NewPicture(kWidth, kHeight, 32, scale);
    drawSample(*picture->Graphics());
    return picture;
}

class Board : public Window {
public:
    std::shared_ptr<Canvas> Surface;
    void Layout() override { Size(kWidth, kHeight); }
    void CreateControls() override {
        Surface = std::make_shared<Canvas>();
        AddControl(Surface, "Surface");
        Surface->SetBounds(0, 0, kWidth, kHeight);
    }
};

int level(uint32_t rgb) { return int(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 3; }

// How many stored pixels of two same-size pictures differ by more than a
// little (antialiasing may differ by a level or two between devices).
int differing(const std::shared_ptr<Picture>& a, const std::shared_ptr<Picture>& b,
              const std::function<uint32_t(int, int)>& bPixel = nullptr) {
    const int w = a->Width() * a->Scale(), h = a->Height() * a->Scale();
    int count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t other = bPixel ? bPixel(x, y) : b->RGBSurface()->Pixel(x, y);
            if (std::abs(level(a->RGBSurface()->Pixel(x, y)) - level(other)) > 24) ++count;
        }
    return count;
}

int inkPixels(const std::shared_ptr<Picture>& p) {
    const int w = p->Width() * p->Scale(), h = p->Height() * p->Scale();
    int count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) count += level(p->RGBSurface()->Pixel(x, y)) < 128;
    return count;
}

class DenseScreen : public ::testing::Test {
protected:
    void TearDown() override {
        testsupport::CloseAllWindows();
    }
};

}  // namespace

// A double-size picture measures like a single-size one, and its drawing is
// the same drawing with twice the detail: it is not the single-size drawing
// stretched, yet shrunk back it matches it.
TEST_F(DenseScreen, DoubleSizePictureDrawsTheSameDrawingWithTwiceTheDetail) {
    auto single = drawnPicture(1), twice = drawnPicture(2);
    ASSERT_TRUE(single && twice);
    EXPECT_EQ(twice->Width(), kWidth);
    EXPECT_EQ(twice->Height(), kHeight);
    EXPECT_EQ(twice->Scale(), 2);
    EXPECT_EQ(twice->Graphics()->Width(), kWidth);
    EXPECT_EQ(twice->Mask(true)->Scale(), 2);

    // The one-pixel line on row 30 covers stored rows 60 and 61 only.
    EXPECT_EQ(twice->RGBSurface()->Pixel(50, 60), 0x000000u);
    EXPECT_EQ(twice->RGBSurface()->Pixel(50, 61), 0x000000u);
    EXPECT_EQ(twice->RGBSurface()->Pixel(50, 59), 0xFFFFFFu);
    EXPECT_EQ(twice->RGBSurface()->Pixel(50, 62), 0xFFFFFFu);

    // Stretched, every 2 x 2 block would be one colour; shrunk back, the
    // drawing is the single-size one.
    const auto stretched = [&](int x, int y) { return single->RGBSurface()->Pixel(x / 2, y / 2); };
    EXPECT_GT(differing(twice, nullptr, stretched), 100);
    auto shrunk = Picture::NewPicture(kWidth, kHeight, 32);
    shrunk->Graphics()->DrawPicture(twice, 0, 0);
    EXPECT_LT(differing(shrunk, single), kWidth * kHeight / 20);
    EXPECT_NEAR(double(inkPixels(shrunk)) / inkPixels(single), 1.0, 0.25);

    // Drawn into another double-size picture, it is copied pixel for pixel.
    auto copy = Picture::NewPicture(kWidth, kHeight, 32, 2);
    copy->Graphics()->DrawPicture(twice, 0, 0);
    EXPECT_EQ(differing(copy, twice), 0);
    // A source rectangle is in picture pixels: the line's band lands whole.
    auto band = Picture::NewPicture(100, 2, 32, 2);
    band->Graphics()->DrawPicture(twice, 0, 0, 100, 2, 0, 29, 100, 2);
    EXPECT_EQ(band->RGBSurface()->Pixel(50, 1), 0xFFFFFFu);
    EXPECT_EQ(band->RGBSurface()->Pixel(50, 2), 0x000000u);
    EXPECT_EQ(band->RGBSurface()->Pixel(50, 3), 0x000000u);
}

// The canvas draws at the screen's scale: at 1 its pixels are the drawing's,
// at 2 they are the double-size drawing's, not the single-size one
// stretched (blocky text); at 1.5 the canvas still measures in its own
// pixels and shows the drawing sharp.
TEST_F(DenseScreen, CanvasDrawsAtTheScreensDevicePixelRatio) {
    auto w = Window::make<Board>();
    auto g = w->Surface->Graphics();
    EXPECT_EQ(g->Width(), kWidth);
    EXPECT_EQ(g->Height(), kHeight);
    drawSample(*g);
    auto shot = w->Surface->Snapshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), kWidth);
    const int scale = int(std::ceil(screenScale()));
    ASSERT_EQ(shot->Scale(), scale);

    auto single = drawnPicture(1);
    if (screenScale() == 1.0 || screenScale() == 2.0) {
        EXPECT_LT(differing(shot, drawnPicture(scale)), kWidth * kHeight / 100);
    }
    if (scale == 2) {
        const auto stretched = [&](int x, int y) { return single->RGBSurface()->Pixel(x / 2, y / 2); };
        EXPECT_GT(differing(shot, nullptr, stretched), 100);
        // About as much ink as the drawing holds at this scale: nothing is
        // lost or smeared.
        const double expected = inkPixels(single) * 4.0;
        EXPECT_NEAR(inkPixels(shot) / expected, 1.0, 0.35);
    }
}

// Bundle pictures on a dense screen: the double-size file beside the picture
// where it reads; the single size where it is missing or cannot be one.
TEST_F(DenseScreen, OpenForScreenPrefersTheDoubleSizeFileAndFallsBack) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(std::getenv("TARVO_TEST_ROOT")) / "dense";
    fs::create_directories(dir);
    ASSERT_TRUE(drawnPicture(1)->SavePNG((dir / "sample.png").string()));
    ASSERT_TRUE(drawnPicture(2)->SavePNG((dir / "sample@2x.png").string()));
    ASSERT_TRUE(drawnPicture(1)->SavePNG((dir / "alone.png").string()));
    ASSERT_TRUE(drawnPicture(1)->SavePNG((dir / "odd.png").string()));
    ASSERT_TRUE(Picture::NewPicture(121, 41, 32)->SavePNG((dir / "odd@2x.png").string()));

    const int dense = screenScale() > 1.0 ? 2 : 1;
    auto sample = Picture::OpenForScreen((dir / "sample.png").string());
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->Scale(), dense);
    EXPECT_EQ(sample->Width(), kWidth);
    EXPECT_EQ(sample->Height(), kHeight);
    EXPECT_EQ(sample->RGBSurface()->Pixel(50, 30 * dense), 0x000000u);
    for (const char* name : {"alone.png", "odd.png"}) {
        auto picture = Picture::OpenForScreen((dir / name).string());
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(picture->Scale(), 1) << name;
        EXPECT_EQ(picture->Width(), kWidth) << name;
    }
    EXPECT_EQ(Picture::OpenForScreen((dir / "missing.png").string()), nullptr);
    // Open itself reads any file at single size, "@2x" in its name or not.
    EXPECT_EQ(Picture::Open((dir / "sample@2x.png").string())->Width(), 2 * kWidth);
}

// Rectangles and straight lines of whole pixels cover whole device pixels at
// any screen scale: painted side by side over a black board they leave no
// trace of it, also at 1.5, where a one-pixel strip spans a device row and a
// half and a strip drawn with soft edges would let the black show through
// the rows it half covers.
TEST_F(DenseScreen, WholePixelStripsSideBySideHideAllThatWasBelow) {
    struct Case {
        const char* name;
        int strips;
        void (*draw)(Graphics& g, int i);
    } cases[] = {
        {"lines across", kHeight, [](Graphics& g, int i) { g.DrawLine(0, i, kWidth, i); }},
        {"lines down", kWidth, [](Graphics& g, int i) { g.DrawLine(i, 0, i, kHeight); }},
        {"filled columns", kWidth, [](Graphics& g, int i) { g.FillRect(i, 0, 1, kHeight); }},
        {"framed rings", kHeight / 2,
         [](Graphics& g, int i) { g.DrawRect(i, i, kWidth - 2 * i, kHeight - 2 * i); }},
    };
    auto w = Window::make<Board>();
    auto g = w->Surface->Graphics();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->ForeColor(0x000000);
        g->FillRect(0, 0, kWidth, kHeight);
        g->ForeColor(0xFFFFFF);
        for (int i = 0; i < c.strips; ++i) c.draw(*g, i);
        auto shot = w->Surface->Snapshot();
        int notWhite = 0;
        for (int y = 0; y < kHeight * shot->Scale(); ++y)
            for (int x = 0; x < kWidth * shot->Scale(); ++x) notWhite += shot->RGBSurface()->Pixel(x, y) != 0xFFFFFF;
        EXPECT_EQ(notWhite, 0) << screenScale();
    }
}
