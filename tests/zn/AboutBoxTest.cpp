// The about box and its kit, in real offscreen windows; and the bundle
// pictures it and the toolbar show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/MainWindow.h"
#include "platform/Application.h"
#include "platform/MenuBar.h"
#include "platform/testing/TestGrab.h"
#include "platform/testing/TestInput.h"
#include "platform/Canvas.h"
#include "platform/Picture.h"
#include "platform/RGBSurface.h"
#include "platform/StaticText.h"
#include "platform/Window.h"
#include "zn/AboutWindow.h"
#include "zn/ZNAboutBoxKit.h"
#include "zn/ZNGraphics.h"
#include "support/WindowTeardown.h"

using platform::Picture;

namespace {

// The build's Resources folder: from TARVO_BUILD_DIR, else beside the
// folder of this test executable (build/tests/test_app).
std::string resourcesFolder() {
    if (const char* build = std::getenv("TARVO_BUILD_DIR")) return std::string(build) + "/Resources";
    namespace fs = std::filesystem;
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "Resources").string();
}

std::shared_ptr<Picture> bundlePicture(const std::string& name) {
    return Picture::Open(resourcesFolder() + "/" + name);
}

class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_shared<platform::Application>();
        app->MajorVersion = 2;
        app->MinorVersion = 1;
        app->BugVersion = 0;
        app->StageCode = 2;
        app->NonReleaseVersion = 3;
        platform::Application::Register(app);
    }
    void TearDown() override {
        testsupport::CloseAllWindows();
        ZNAboutBoxKit::ZNAboutBoxWindow = nullptr;
        platform::Application::Register(nullptr);
    }
    std::shared_ptr<platform::Application> app;
};

}  // namespace

TEST(AboutWindow, VersionLine) {
    struct Case { int major, minor, bug, stage, nonRelease; const char* line; } cases[] = {
        {2, 1, 0, 2, 3, "2.1 (2.1.0b3)"}, {1, 0, 2, 3, 0, "1.0 (1.0.2)"},
        {1, 0, 0, 0, 5, "1.0 (1.0.0dr5)"}, {1, 0, 0, 1, 1, "1.0 (1.0.0a1)"},
        {1, 0, 0, 7, 9, "1.0 (1.0.0)"}, {10, 12, 3, 3, 4, "10.12 (10.12.3)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AboutWindow::VersionLine(c.major, c.minor, c.bug, c.stage, c.nonRelease), c.line);
}

TEST_F(AboutBoxTest, OneWindowAtATimeShowingIconNameVersionAndCopyright) {
    auto raw = bundlePicture("iconPic.png");
    ASSERT_NE(raw, nullptr);
    auto icon = ZNGraphics::PictureAndMask(raw);
    ZNAboutBoxKit::ZNAboutShowStandardAbout(icon, "Tarvo", "Copyright 2026 the Tarvo authors");
    auto w = ZNAboutBoxKit::ZNAboutBoxWindow;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->Title(), "About Tarvo");
    EXPECT_EQ(w->Width(), 285);
    EXPECT_EQ(w->Height(), 179);
    EXPECT_EQ(w->StaticAppName->Text(), "Tarvo");
    EXPECT_TRUE(w->StaticAppName->Bold());
    EXPECT_EQ(w->StaticText1->Text(), "2.1 (2.1.0b3)");
    EXPECT_EQ(w->StaticCopyright->Text(), "Copyright 2026 the Tarvo authors");

    // The icon shows through its mask: the centre is the icon's own colour.
    auto shot = w->IconView->Snapshot();
    EXPECT_EQ(shot->RGBSurface()->Pixel(32, 20), icon->RGBSurface()->Pixel(32, 20));
    ASSERT_EQ(icon->Mask()->RGBSurface()->Pixel(0, 0), 0xFFFFFFu);  // corner hidden

    // A second request only brings it forward, with its first texts; a
    // minimised box is restored.
    w->Minimize();
    ASSERT_TRUE(w->Minimized());
    ZNAboutBoxKit::ZNAboutShowStandardAbout(nullptr, "Other", "Other");
    EXPECT_EQ(ZNAboutBoxKit::ZNAboutBoxWindow, w);
    EXPECT_FALSE(w->Minimized());
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->StaticAppName->Text(), "Tarvo");
    int aboutWindows = 0;
    for (int i = 0; i < platform::Application::WindowCount(); ++i)
        aboutWindows += std::dynamic_pointer_cast<AboutWindow>(platform::Application::Window(i)) != nullptr;
    EXPECT_EQ(aboutWindows, 1);
}

TEST_F(AboutBoxTest, CloseThenAboutBuildsANewWindow) {
    ZNAboutBoxKit::ZNAboutShowStandardAbout(nullptr, "Tarvo", "c");
    auto first = ZNAboutBoxKit::ZNAboutBoxWindow;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->HandleMenuCommand("FileClose"));
    EXPECT_TRUE(first->IsClosed());
    EXPECT_EQ(ZNAboutBoxKit::ZNAboutBoxWindow, nullptr);
    platform::Application::DoEvents();

    ZNAboutBoxKit::ZNAboutShowStandardAbout(nullptr, "Tarvo", "again");
    auto second = ZNAboutBoxKit::ZNAboutBoxWindow;
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->StaticCopyright->Text(), "again");
    EXPECT_EQ(second->IconView->Backdrop(), nullptr);  // no picture: no icon
}

namespace {
// A plain window of another size, centred as the about box is.
class CentredWindow : public platform::Window {
protected:
    void Layout() override {
        Size(500, 320);
        Placement(2);
    }
};
}  // namespace

TEST_F(AboutBoxTest, AboutWindowIsCentredOnTheMainScreen) {
    ZNAboutBoxKit::ZNAboutShowStandardAbout(nullptr, "Tarvo", "c");
    auto about = ZNAboutBoxKit::ZNAboutBoxWindow;
    ASSERT_NE(about, nullptr);
    auto other = platform::Window::make<CentredWindow>();
    platform::Application::DoEvents();
    // Two windows of different sizes, both centred: their centres meet, away
    // from the screen's top-left corner.
    const int cx = about->Left() + about->Width() / 2, cy = about->Top() + about->Height() / 2;
    EXPECT_NEAR(cx, other->Left() + other->Width() / 2, 1);
    EXPECT_NEAR(cy, other->Top() + other->Height() / 2, 1);
    EXPECT_GT(about->Left(), 0);
    EXPECT_GT(about->Top(), 0);
}

TEST(BundlePictures, EachHoldsItsImageAboveABlackWhereShownMask) {
    struct Case { const char* name; int size; } cases[] = {
        {"iconPic.png", 64}, {"newEntryPic.png", 32}, {"locationsPic.png", 32}, {"feedbackPic.png", 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto raw = bundlePicture(c.name);
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(raw->Width(), c.size);
        EXPECT_EQ(raw->Height(), 2 * c.size);
        auto split = ZNGraphics::PictureAndMask(raw);
        auto mask = split->Mask()->RGBSurface();
        auto image = split->RGBSurface();
        int shown = 0, hidden = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                const uint32_t m = mask->Pixel(x, y);
                shown += m == 0;
                hidden += m == 0xFFFFFF;
                // Hidden pixels are white in the image.
                if (m == 0xFFFFFF) {
                    ASSERT_EQ(image->Pixel(x, y), 0xFFFFFFu) << x << "," << y;
                }
            }
        EXPECT_GT(shown, c.size * c.size / 4);
        EXPECT_GT(hidden, c.size);
    }
}

// With the application's menu bar: Close is enabled while the about window
// is in front and closes it alone.
TEST(AboutBoxMenu, CloseCommandClosesTheAboutWindowOnly) {
    Startup();
    auto main = platform::Window::make<MainWindow>();
    ZNAboutBoxKit::ZNAboutShowStandardAbout(nullptr, "Tarvo", kCopyright);
    auto about = ZNAboutBoxKit::ZNAboutBoxWindow;
    ASSERT_NE(about, nullptr);
    platform::Application::DoEvents();
    auto bar = platform::Application::Current()->MenuBar();
    auto close = bar->FindItem("FileClose");
    ASSERT_NE(close, nullptr);
    close->Enabled(false);
    bar->UpdateEnabling(about.get());
    EXPECT_TRUE(close->Enabled());

    platform::TestInput::Shortcut(*about, "Ctrl+W");
    platform::Application::DoEvents();
    EXPECT_TRUE(about->IsClosed());
    EXPECT_EQ(ZNAboutBoxKit::ZNAboutBoxWindow, nullptr);
    EXPECT_FALSE(main->IsClosed());

    main->Close();
    platform::Application::DoEvents();
    platform::Application::Register(nullptr);
}

// The icon on a dense screen; run again with Qt's screen scale at 2 and 1.5
// (see tests/CMakeLists.txt). The icon has the screen's picture scale, as
// the bundle's pictures do, and stripes one stored pixel high. Where the
// scale is whole, every stored pixel lands on one device pixel as it is;
// where it is not, the icon is drawn smoothed, as the toolbar draws its
// pictures: the stripes blend, and no stored row is simply dropped.
TEST(DenseScreen, AboutBoxIconIsDrawnSmoothedAtTheScreensScale) {
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    const double ratio = factor && *factor ? std::atof(factor) : 1.0;
    const int scale = int(std::ceil(ratio));
    const uint32_t stripes[] = {0x3264C8, 0xC86432};
    auto icon = Picture::NewPicture(64, 64, 32, scale);
    for (int y = 0; y < 64 * scale; ++y)
        for (int x = 0; x < 64 * scale; ++x) {
            icon->RGBSurface()->Pixel(x, y, stripes[y % 2]);
            icon->Mask(true)->RGBSurface()->Pixel(x, y, 0x000000);
        }
    auto app = std::make_shared<platform::Application>();
    platform::Application::Register(app);
    ZNAboutBoxKit::ZNAboutShowStandardAbout(icon, "Tarvo", "c");
    auto about = ZNAboutBoxKit::ZNAboutBoxWindow;
    ASSERT_NE(about, nullptr);
    platform::Application::DoEvents();

    int stored = 0, blended = 0;
    for (int y = 8; y < 56; ++y) {
        const uint32_t shown = platform::TestGrab::PixelAt(*about->IconView, 32, y);
        (shown == stripes[0] || shown == stripes[1] ? stored : blended) += 1;
    }
    if (ratio == scale) {
        EXPECT_EQ(blended, 0) << ratio;
    } else {
        EXPECT_GT(blended, stored) << ratio;
    }
    about->Close();
    platform::Application::DoEvents();
    ZNAboutBoxKit::ZNAboutBoxWindow = nullptr;
    platform::Application::Register(nullptr);
}
