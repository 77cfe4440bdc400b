// The main window's toolbar: its three items, their look and their actions,
// with and without the bundle pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/MainWindow.h"
#include "docstore/TRVTrip.h"
#include "editors/LocationWindow.h"
#include "platform/testing/ModalSeam.h"
#include "platform/Application.h"
#include "platform/Picture.h"
#include "platform/RGBSurface.h"
#include "platform/SpecialFolder.h"
#include "platform/testing/TestInput.h"
#include "platform/URL.h"
#include "platform/Canvas.h"
#include "platform/testing/SpecialFolderSeam.h"
#include "platform/testing/DesktopSeam.h"
#include "zn/AboutWindow.h"
#include "zn/ZNAboutBoxKit.h"
#include "zn/ZNToolbar.h"
#include "support/WindowTeardown.h"

namespace {

// Records the commands the toolbar starts instead of opening sheets.
class ProbeWindow : public MainWindow {
public:
    std::vector<std::string> calls;
    void DoEditTrip(std::shared_ptr<TRVTrip> trip) override {
        calls.push_back(trip ? "edit" : "new");
    }

protected:
    // A manager without a document: the test only sees it shown as a sheet.
    std::shared_ptr<LocationWindow> FindLocationManager() override {
        calls.push_back("locations");
        return platform::Window::make<LocationWindow>();
    }
};

std::string buildFolder() {
    if (const char* build = std::getenv("TARVO_BUILD_DIR")) return build;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string();
}

class MainWindowToolbarTest : public ::testing::Test {
protected:
    void TearDown() override {
        testsupport::CloseAllWindows();
        platform::SpecialFolderSeam::SetApplicationFolder("");
        platform::Application::Register(nullptr);
    }
    std::shared_ptr<ProbeWindow> open(const std::string& applicationFolder) {
        platform::SpecialFolderSeam::SetApplicationFolder(applicationFolder);
        Startup();
        auto w = platform::Window::make<ProbeWindow>();
        platform::Application::DoEvents();
        return w;
    }
    static void click(ZNToolbar& bar, size_t index) {
        const int x = bar.Items()[index]->Left + 5;
        platform::TestInput::Click(bar, x, 20);
    }
};

}  // namespace

TEST_F(MainWindowToolbarTest, ThreeItemsWithIconsLabelsAndBorder) {
    auto w = open(buildFolder());
    auto& bar = *w->MainToolbar;
    ASSERT_EQ(bar.Items().size(), 3u);
    const char* ids[] = {"newtrip", "locations", "feedback"};
    const char* labels[] = {"New Trip", "Locations", "Provide Feedback"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bar.Items()[i]->identifier, ids[i]);
        EXPECT_EQ(bar.Items()[i]->Label, labels[i]);
        EXPECT_TRUE(bar.Items()[i]->Enabled);
    }
    EXPECT_EQ(bar.Items()[0]->Left, 13);
    // Icons with labels: an item is at least as wide as its 32-pixel icon.
    EXPECT_GE(bar.Items()[1]->Left, 13 + 32 + 13);

    auto shot = bar.Snapshot();
    EXPECT_EQ(shot->RGBSurface()->Pixel(320, 55), 0x969696u);  // the bottom line
    EXPECT_EQ(shot->RGBSurface()->Pixel(5, 0), 0xFFFFFFu);
    // Each icon shows something other than the background in its middle.
    for (const auto& item : bar.Items()) {
        const int middle = item->Left + item->WidthForDisplayMode(DisplayIconAndLabel) / 2;
        int ink = 0;
        for (int y = 8; y < 36; ++y)
            for (int x = middle - 12; x < middle + 12; ++x) {
                const uint32_t p = shot->RGBSurface()->Pixel(x, y);
                ink += (p >> 16) != (p & 0xFF) || (p & 0xFF) < 200;  // coloured or dark
            }
        EXPECT_GT(ink, 50) << item->identifier;
    }
}

TEST_F(MainWindowToolbarTest, ItemsActWithoutBundlePictures) {
    const auto empty = std::filesystem::path(std::getenv("TMPDIR")) / "no-resources";
    std::filesystem::create_directories(empty);
    auto w = open(empty.string());
    auto& bar = *w->MainToolbar;
    ASSERT_EQ(bar.Items().size(), 3u);

    click(bar, 0);
    EXPECT_EQ(w->calls, std::vector<std::string>{"new"});
    bool shownAsSheet = false;
    platform::ModalSeam::Push([&](platform::Window& sheet) {
        shownAsSheet = dynamic_cast<LocationWindow*>(&sheet) != nullptr && sheet.IsModal();
        sheet.Close();
    });
    click(bar, 1);
    EXPECT_TRUE(shownAsSheet);
    EXPECT_FALSE(platform::ModalSeam::HasPending());
    platform::ClearShownURLs();
    click(bar, 2);
    ASSERT_EQ(platform::ShownURLs().size(), 1u);
    EXPECT_EQ(platform::ShownURLs()[0], App()->URL_Feedback());

    // Identifiers are compared as the platform compares text; others do nothing.
    auto other = std::make_shared<ZNToolbarItem>();
    other->identifier = "NEWTRIP";
    w->MainToolbar_Action(other);
    other->identifier = "unknown";
    w->MainToolbar_Action(other);
    EXPECT_EQ(w->calls, (std::vector<std::string>{"new", "locations", "new"}));
}

// A bundle picture too small to split (one row: no image above a mask) costs
// its icon only: every item is still made, labelled and clickable, and the
// About command still opens its box, without the icon.
TEST_F(MainWindowToolbarTest, DamagedBundlePicturesCostOnlyTheirIcons) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(std::getenv("TMPDIR")) / "damaged-bundle";
    fs::create_directories(folder / "Resources");
    for (const char* name : {"newEntryPic.png", "iconPic.png"})
        ASSERT_TRUE(platform::Picture::NewPicture(32, 1, 32)->SavePNG((folder / "Resources" / name).string()));
    for (const char* name : {"locationsPic.png", "feedbackPic.png"})
        fs::copy_file(fs::path(buildFolder()) / "Resources" / name, folder / "Resources" / name);

    // An earlier application's pictures, from the whole bundle, are not
    // this one's.
    open(buildFolder())->Close();
    ASSERT_NE(iconPic(), nullptr);

    auto w = open(folder.string());
    auto& bar = *w->MainToolbar;
    ASSERT_EQ(bar.Items().size(), 3u);
    // Icons and labels: the last item's label is drawn near the bottom.
    const auto last = bar.Items()[2];
    auto shot = bar.Snapshot();
    int dark = 0;
    for (int y = 40; y < 55; ++y)
        for (int x = last->Left; x < last->Left + 60; ++x) dark += (shot->RGBSurface()->Pixel(x, y) & 0xFF) < 100;
    EXPECT_GT(dark, 5);
    click(bar, 0);
    EXPECT_EQ(w->calls, std::vector<std::string>{"new"});

    EXPECT_TRUE(App()->AppleAboutTarvo_Action());
    auto about = ZNAboutBoxKit::ZNAboutBoxWindow;
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->Title(), "About Tarvo");
    EXPECT_EQ(about->IconView->Backdrop(), nullptr);
    ZNAboutBoxKit::ZNAboutBoxWindow = nullptr;
}
