// The toolbar in a real (offscreen) window: drawing, layout, hit testing,
// press tracking and validation, checked on the rendered widget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/RGBSurface.h"
#include "platform/testing/TestGrab.h"
#include "platform/testing/TestInput.h"
#include "platform/Window.h"
#include "zn/ZNToolbar.h"
#include "support/WindowTeardown.h"

using platform::Picture;
using platform::TestInput::MouseDown;
using platform::TestInput::MouseDrag;
using platform::TestInput::MouseUp;

namespace {

std::shared_ptr<Picture> icon(uint32_t rgb) {
    auto pic = Picture::NewPicture(32, 32, 32);
    pic->Graphics()->ForeColor(rgb);
    pic->Graphics()->FillRect(0, 0, 32, 32);
    pic->Mask(true);
    return pic;
}

struct ItemDef {
    std::string id, label;
    uint32_t color;  // 0: no icon
};

class ToolbarWindow : public platform::Window {
public:
    std::shared_ptr<ZNToolbar> Bar;
    std::vector<ItemDef> defs;
    std::string border = "b";
    int barHeight = 56;
    bool validate = true;
    bool handleValidate = true;
    std::vector<std::string> actions;

    explicit ToolbarWindow(std::vector<ItemDef> items, int height = 56, std::string borders = "b",
                           bool handled = true)
        : defs(std::move(items)), border(std::move(borders)), barHeight(height),
          handleValidate(handled) {}

    // As the main window does: revalidate whenever the window comes to the front.
    void Event_Activate() override { Bar->validateItems(); }
    void Layout() override {
        Size(640, 120);
        Resizable(false);
    }
    void CreateControls() override {
        Bar = std::make_shared<ZNToolbar>();
        AddControl(Bar, "Bar");
        Bar->SetBounds(0, 0, 640, barHeight);
        Bar->Open = [this] {
            for (const auto& def : defs) {
                auto item = std::make_shared<ZNToolbarItem>();
                item->identifier = def.id;
                item->Label = def.label;
                if (def.color) item->setIcon(icon(def.color));
                Bar->AppendItem(item);
            }
            Bar->setDisplayMode(DisplayIconAndLabel);
            Bar->SetupBorders(border);
        };
        if (handleValidate)
            Bar->ValidateItem = [this](const std::shared_ptr<ZNToolbarItem>&) { return validate; };
        Bar->Action = [this](const std::shared_ptr<ZNToolbarItem>& item) {
            actions.push_back(item->identifier);
        };
    }
};

const std::vector<ItemDef> kThree = {{"newtrip", "New Trip", 0xC86432},
                                      {"locations", "Locations", 0x3264C8},
                                      {"feedback", "Provide Feedback", 0x32C864}};

class ZNToolbarTest : public ::testing::Test {
protected:
    void TearDown() override {
        testsupport::CloseAllWindows();
    }

    // A toolbar window, shown and activated.
    template <class... Args>
    static std::shared_ptr<ToolbarWindow> open(Args&&... args) {
        auto w = platform::Window::make<ToolbarWindow>(std::forward<Args>(args)...);
        platform::Application::DoEvents();
        return w;
    }
    static uint32_t px(const std::shared_ptr<Picture>& shot, int x, int y) {
        return shot->RGBSurface()->Pixel(x, y);
    }
    // The colour at the middle of item i's icon.
    static uint32_t iconPixel(ToolbarWindow& w, size_t i) {
        auto shot = w.Bar->Snapshot();
        const auto& item = w.Bar->Items()[i];
        return px(shot, item->Left + item->WidthForDisplayMode(DisplayIconAndLabel) / 2, 20);
    }
};

}  // namespace

TEST_F(ZNToolbarTest, EmptyToolbarPaintsGradientAndBorder) {
    auto w = open(std::vector<ItemDef>{});
    auto shot = w->Bar->Snapshot();
    EXPECT_EQ(px(shot, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(px(shot, 639, 28), 0xEEEEEEu);
    EXPECT_EQ(px(shot, 300, 54), 0xDEDEDEu);  // 222.2 truncated
    EXPECT_EQ(px(shot, 0, 55), 0x969696u);
    EXPECT_EQ(px(shot, 639, 55), 0x969696u);
    EXPECT_EQ(w->Bar->FindToolAtPoint(13, 20), -1);
    MouseDown(*w->Bar, 20, 20);
    MouseUp(*w->Bar, 20, 20);
    EXPECT_TRUE(w->actions.empty());

    // No "b": the last gradient line stays; a taller toolbar gets 56 lines.
    auto plain = open(std::vector<ItemDef>{}, 70, "");
    auto tall = plain->Bar->Snapshot();
    EXPECT_EQ(px(tall, 300, 55), 0xDDDDDDu);
    EXPECT_NE(px(tall, 300, 56), 0xDDDDDDu);
    EXPECT_NE(px(tall, 300, 69), 0x969696u);
    auto bordered = open(std::vector<ItemDef>{}, 70, "tb");
    EXPECT_EQ(px(bordered->Bar->Snapshot(), 300, 69), 0x969696u);
}

TEST_F(ZNToolbarTest, ItemsAreLaidOutWithGapsAndHitStrictly) {
    auto w = open(kThree);
    const auto& items = w->Bar->Items();
    ASSERT_EQ(items.size(), 3u);
    int32_t x = 13;
    for (const auto& item : items) {
        EXPECT_EQ(item->Left, x) << item->identifier;
        x += item->WidthForDisplayMode(DisplayIconAndLabel) + 13;
    }
    const int32_t left1 = items[1]->Left;
    const int32_t right1 = left1 + items[1]->WidthForDisplayMode(DisplayIconAndLabel);
    struct Case { int x, y, expected; } cases[] = {
        {left1 + 5, 20, 1},  {left1 + 5, 0, -1},  {left1 + 5, 1, 1},   {left1 + 5, 55, 1},
        {left1 + 5, 56, -1}, {left1, 20, -1},     {left1 + 1, 20, 1},  {right1, 20, -1},
        {right1 - 1, 20, 1}, {right1 + 6, 20, -1}, {14, 20, 0},        {12, 20, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w->Bar->FindToolAtPoint(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(ZNToolbarTest, PressDragAndReleaseTracking) {
    auto w = open(kThree);
    auto& bar = *w->Bar;
    const auto item0 = bar.Items()[0];
    const int inside = item0->Left + 10, outside = 5;
    EXPECT_EQ(iconPixel(*w, 0), 0xC86432u);

    // Press, drag off, release off: no Action, pressed then normal.
    MouseDown(bar, inside, 20);
    EXPECT_EQ(iconPixel(*w, 0), 0x783C1Eu);
    MouseDrag(bar, outside, 20);
    EXPECT_EQ(iconPixel(*w, 0), 0xC86432u);
    MouseUp(bar, outside, 20);
    EXPECT_TRUE(w->actions.empty());
    EXPECT_EQ(bar.MouseDownTool(), -1);

    // Press, drag off, back on, release: one Action.
    MouseDown(bar, inside, 20);
    MouseDrag(bar, outside, 20);
    MouseDrag(bar, inside + 1, 21);
    EXPECT_EQ(iconPixel(*w, 0), 0x783C1Eu);
    MouseUp(bar, inside + 1, 21);
    EXPECT_EQ(w->actions, std::vector<std::string>{"newtrip"});
    EXPECT_EQ(iconPixel(*w, 0), 0xC86432u);

    // Press one, release over its neighbour: nothing; the neighbour never
    // looks pressed.
    w->actions.clear();
    const int onNeighbour = bar.Items()[1]->Left + 10;
    MouseDown(bar, inside, 20);
    MouseDrag(bar, onNeighbour, 20);
    EXPECT_EQ(iconPixel(*w, 1), 0x3264C8u);
    MouseUp(bar, onNeighbour, 20);
    EXPECT_TRUE(w->actions.empty());
    EXPECT_EQ(iconPixel(*w, 0), 0xC86432u);
    EXPECT_EQ(iconPixel(*w, 1), 0x3264C8u);
}

TEST_F(ZNToolbarTest, UnhandledValidationDisablesEveryItem) {
    auto w = open(kThree, 56, "b", false);
    for (const auto& item : w->Bar->Items()) EXPECT_FALSE(item->Enabled);
    const uint32_t faded = iconPixel(*w, 0);
    EXPECT_NE(faded, 0xC86432u);  // the disabled icon shows in part
    MouseDown(*w->Bar, w->Bar->Items()[0]->Left + 10, 20);
    MouseUp(*w->Bar, w->Bar->Items()[0]->Left + 10, 20);
    EXPECT_TRUE(w->actions.empty());
    EXPECT_EQ(iconPixel(*w, 0), faded);
    EXPECT_EQ(w->Bar->MouseDownTool(), 0);  // the refused item's index stays

    // Revalidation with a handler enables them again.
    w->Bar->ValidateItem = [](const std::shared_ptr<ZNToolbarItem>&) { return true; };
    w->Bar->validateItems();
    for (const auto& item : w->Bar->Items()) EXPECT_TRUE(item->Enabled);
}

TEST_F(ZNToolbarTest, InactiveWindowDrawsDisabledYetActs) {
    auto w = open(kThree);
    ASSERT_TRUE(w->Bar->Active());
    auto other = open(kThree);
    ASSERT_FALSE(w->Bar->Active());
    EXPECT_TRUE(w->Bar->Items()[0]->Enabled);
    EXPECT_NE(iconPixel(*w, 0), 0xC86432u);  // drawn disabled
    const int inside = w->Bar->Items()[0]->Left + 10;
    MouseDown(*w->Bar, inside, 20);
    MouseUp(*w->Bar, inside, 20);
    EXPECT_EQ(w->actions, std::vector<std::string>{"newtrip"});
}

TEST_F(ZNToolbarTest, PerformSelectorActsOnTheFirstMatchOnly) {
    auto w = open(std::vector<ItemDef>{
        {"same", "One", 0xFF0000}, {"same", "Two", 0x00FF00}, {"other", "Three", 0x0000FF}});
    std::vector<std::string> labels;
    w->Bar->Action = [&](const std::shared_ptr<ZNToolbarItem>& item) { labels.push_back(item->Label); };
    w->Bar->performSelector("same");
    w->Bar->performSelector("missing");
    EXPECT_EQ(labels, std::vector<std::string>{"One"});
}

TEST_F(ZNToolbarTest, HelpTagFollowsTheMouse) {
    auto w = open(kThree);
    w->Bar->Items()[1]->HelpTag = "Saved places";
    w->Bar->Event_MouseMove(w->Bar->Items()[1]->Left + 5, 20);
    EXPECT_EQ(w->Bar->HelpTag(), "Saved places");
    w->Bar->Event_MouseMove(w->Bar->Items()[0]->Left + 5, 20);
    EXPECT_EQ(w->Bar->HelpTag(), "");
}

TEST_F(ZNToolbarTest, ItemWithoutIconKeepsLabelAndClicks) {
    auto w = open(std::vector<ItemDef>{{"feedback", "Provide Feedback", 0}});
    const auto item = w->Bar->Items()[0];
    EXPECT_GT(item->WidthForDisplayMode(DisplayIconAndLabel), 0);
    // The label is drawn near the bottom.
    auto shot = w->Bar->Snapshot();
    int dark = 0;
    for (int y = 40; y < 55; ++y)
        for (int x = item->Left; x < item->Left + 60; ++x) dark += (px(shot, x, y) & 0xFF) < 100;
    EXPECT_GT(dark, 5);
    MouseDown(*w->Bar, item->Left + 5, 20);
    MouseUp(*w->Bar, item->Left + 5, 20);
    EXPECT_EQ(w->actions, std::vector<std::string>{"feedback"});
}

TEST_F(ZNToolbarTest, ClosingTheWindowClosesTheItems) {
    auto w = open(kThree);
    const auto item = w->Bar->Items()[0];
    w->Close();
    platform::Application::DoEvents();
    EXPECT_TRUE(w->Bar->Items().empty());
    EXPECT_EQ(item->WidthForDisplayMode(DisplayIconAndLabel),
              item->WidthForDisplayMode(DisplayLabelOnly));  // no icon counted any more
}

// An Action handler that fails (a save that raises) still ends the press:
// the failure is reported once, the item looks normal again and the next
// press is tracked afresh.
TEST_F(ZNToolbarTest, FailingActionStillEndsThePress) {
    std::vector<std::string> alerts;
    platform::SetUnhandledAlert([&](const std::string& text) { alerts.push_back(text); });
    auto w = open(kThree);
    auto& bar = *w->Bar;
    bar.Action = [](const std::shared_ptr<ZNToolbarItem>&) {
        throw platform::RuntimeException("The change could not be saved.");
    };
    const int inside = bar.Items()[0]->Left + 10;
    MouseDown(bar, inside, 20);
    MouseDrag(bar, inside + 1, 20);
    MouseUp(bar, inside + 1, 20);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(bar.MouseDownTool(), -1);
    EXPECT_EQ(iconPixel(*w, 0), 0xC86432u);

    // The next press starts from Idle: its first drag off redraws normal.
    bar.Action = [&](const std::shared_ptr<ZNToolbarItem>& item) { w->actions.push_back(item->identifier); };
    MouseDown(bar, inside, 20);
    EXPECT_EQ(iconPixel(*w, 0), 0x783C1Eu);
    MouseDrag(bar, 5, 20);
    EXPECT_EQ(iconPixel(*w, 0), 0xC86432u);
    MouseDrag(bar, inside, 20);
    MouseUp(bar, inside, 20);
    EXPECT_EQ(w->actions, std::vector<std::string>{"newtrip"});
    platform::SetUnhandledAlert(nullptr);
}

// A contextual press goes to the owner; when the owner claims it, its
// release raises no Action, not even over an item whose earlier ordinary
// press was refused.
TEST_F(ZNToolbarTest, ContextualPressGoesToTheOwnerAndNeverActs) {
    auto w = open(kThree, 56, "b", false);  // every item disabled
    auto& bar = *w->Bar;
    const int inside = bar.Items()[0]->Left + 10;
    MouseDown(bar, inside, 20);  // refused; the item's index stays
    MouseUp(bar, inside, 20);
    ASSERT_EQ(bar.MouseDownTool(), 0);

    std::vector<int32_t> claims;
    bool claim = false;
    bar.ContextualMenuClick = [&](int32_t arg) {
        claims.push_back(arg);
        return claim;
    };
    platform::TestInput::ContextClick(bar, inside, 20);
    claim = true;
    platform::TestInput::ContextClick(bar, inside, 20);
    EXPECT_EQ(claims, (std::vector<int32_t>{0, 0}));
    EXPECT_TRUE(w->actions.empty());
}

// The faded icons of an inactive window on a dense screen; run again with
// Qt's screen scale at 2 and 1.5 (see tests/CMakeLists.txt). A faded icon is
// drawn partly see-through over the background, and every redraw paints the
// background first: where that background left a part of some device row
// uncovered (a line 1.5 device rows high), the icon drawn before would shine
// through and build up redraw after redraw, as stripes of every third row.
// The look must not depend on how often the toolbar was drawn, and a flat
// icon must stay flat from row to row.
TEST(DenseScreen, FadedToolbarIconsLookTheSameAfterAnyNumberOfRedraws) {
    auto w = platform::Window::make<ToolbarWindow>(kThree);
    auto front = platform::Window::make<ToolbarWindow>(kThree);
    platform::Application::DoEvents();
    ASSERT_FALSE(w->Bar->Active());
    const auto& item = w->Bar->Items()[1];
    const int x = item->Left + item->WidthForDisplayMode(DisplayIconAndLabel) / 2;
    // Every grab repaints the toolbar, so each row is read after one more draw.
    const auto column = [&] {
        std::vector<uint32_t> shown;
        for (int y = 8; y < 36; ++y) shown.push_back(platform::TestGrab::PixelAt(*w->Bar, x, y));
        return shown;
    };
    const auto first = column();
    for (int i = 0; i < 12; ++i) w->Bar->Draw();
    const auto later = column();
    EXPECT_EQ(later, first);
    EXPECT_NE(first[10], 0x3264C8u);  // faded, not the icon's own colour
    const auto channelGap = [](uint32_t a, uint32_t b) {
        int gap = 0;
        for (int shift : {0, 8, 16}) gap = std::max(gap, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        return gap;
    };
    for (size_t i = 1; i < later.size(); ++i)
        EXPECT_LE(channelGap(later[i - 1], later[i]), 2) << "rows " << 7 + i << " and " << 8 + i;
    front->Close();
    w->Close();
    platform::Application::DoEvents();
}
