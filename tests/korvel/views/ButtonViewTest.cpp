/*
 * Exercises the button views against test doubles: RecordingButton logs every button event and
 * names hot spots by their index in HotSpot, PushButton logs its action and resize events, and
 * ParamsTheme keeps the part and parameters it is asked to draw. Views attached to the fixture's
 * ViewHost report refreshes in host->invalidated and messages sent to their parent in
 * host->received. The tests cover hot-spot lookup, the open step, the press, drag and release
 * cycle, a push button's single spot following its frame, action handlers, and the values a push
 * button hands its theme. TearDown clears the global theme so one test's theme never reaches the
 * next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/KorvelFakes.h"
#include "korvel/core/KV2EventHandler.h"
#include "korvel/core/KV2EventHandlerTable.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2TagRect.h"
#include "korvel/views/KV2ButtonView.h"
#include "korvel/views/KV2PushButtonView.h"
#include "korvel/views/Korvel2Theme.h"
#include "korvel/views/ViewHost.h"
#include "platform/Exceptions.h"

namespace {

// Builds a tagged hot spot from left, top, width and height, so FindHotSpotWithTag can find it.
std::shared_ptr<KV2TagRect> tagged(const char* tag, int l, int t, int w, int h) {
    auto r = std::make_shared<KV2TagRect>(l, t, w, h);
    r->Tag = tag;
    return r;
}

// A button view that logs its own events, naming hot spots by their index.
class RecordingButton : public KV2ButtonView {
public:
    std::vector<std::string> events;
    bool deliverOutside = false;
    // Starts at 99, a count no test builds, so a result of 0 shows that ButtonEvent_Open ran.
    size_t spotsAtOpen = 99;

    // Matches by pointer identity, not bounds: an equal rectangle that is not in the list gives
    // "?", and a null spot gives "nil".
    std::string name(const std::shared_ptr<KV2Rect>& spot) const {
        if (!spot) return "nil";
        for (size_t i = 0; i < HotSpot->size(); ++i)
            if ((*HotSpot)[i] == spot) return std::to_string(i);
        return "?";
    }
    void ButtonEvent_Action(const std::shared_ptr<KV2Rect>& s, int32_t x, int32_t y) override {
        events.push_back("Action " + name(s) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    bool ButtonEvent_MouseDown(int32_t, int32_t, const std::shared_ptr<KV2Rect>& s) override {
        events.push_back("MouseDown " + name(s));
        return true;
    }
    void ButtonEvent_MouseUp(int32_t, int32_t, const std::shared_ptr<KV2Rect>& s) override {
        events.push_back("MouseUp " + name(s));
    }
    void ButtonEvent_MouseDrag(int32_t, int32_t, const std::shared_ptr<KV2Rect>& s) override {
        events.push_back("MouseDrag " + name(s));
    }
    // Records how many spots the list held when Open ran, which shows whether the view's frame was
    // added before or after.
    void ButtonEvent_Open() override { spotsAtOpen = HotSpot ? HotSpot->size() : 0; }
    // Its answer decides whether a drag outside the pressed spot is passed on as MouseDrag.
    bool ButtonEvent_ShouldDeliverMouseDrag(const std::shared_ptr<KV2Rect>& s) override {
        events.push_back("ShouldDeliver " + name(s));
        return deliverOutside;
    }
    // Exposes the protected press state so the tests can check when it is set and cleared.
    std::shared_ptr<KV2Rect> downFrame() const { return DownFrame; }
    bool mouseWithin() const { return MouseWithin; }
};

class PushButton : public KV2PushButtonView {
public:
    std::vector<std::string> events;
    void PushButtonEvent_Action(const std::shared_ptr<KV2Rect>& s, int32_t x, int32_t y) override {
        events.push_back("Action " + s->description() + " at " + std::to_string(x) + "," + std::to_string(y));
    }
    // Calls the base after logging, because the base keeps the single hot spot equal to the new
    // frame.
    void Event_Resized(const std::shared_ptr<KV2Rect>& old) override {
        events.push_back("Resized");
        KV2PushButtonView::Event_Resized(old);
    }
};

// Keeps what it is asked to draw.
class ParamsTheme : public KV2Theme {
public:
    std::string part;
    KV2ThemeParams params;
    // Returns true so the draw counts as done, while the part name and parameters stay here to be
    // inspected.
    bool Event_PerformDrawPart(const std::shared_ptr<KV2Graphics>&, const std::string& p, int32_t,
                               const KV2ThemeParams& given) override {
        part = p;
        params = given;
        return true;
    }
};

class ButtonViewTest : public ::testing::Test {
protected:
    ButtonViewTest() : host(std::make_shared<ViewHost>()) {}
    // The theme is global state, so it is reset after every test, whether or not that test set it.
    void TearDown() override { Korvel2Theme::KV2Theme_ChangeTheme(nullptr); }
    // A 40 x 20 button attached to the host, so its refreshes show up in host->invalidated.
    std::shared_ptr<RecordingButton> placedButton() {
        auto button = KV2MakeView<RecordingButton>();
        button->resize(40, 20, false);
        button->attach(host, false, true);
        return button;
    }
    KorvelEngineState state;
    std::shared_ptr<ViewHost> host;
};

}  // namespace

TEST_F(ButtonViewTest, HotSpotSearches) {
    auto button = KV2MakeView<RecordingButton>();
    *button->HotSpot = {std::make_shared<KV2Rect>(0, 0, 30, 30), tagged("a", 0, 0, 10, 10), tagged("b", 5, 5, 10, 10),
                        tagged("a", 20, 20, 0, 5)};
    auto at = [&](int x, int y) { return button->name(button->FindHotSpotAtPoint(std::make_shared<KV2Point>(x, y))); };
    // (7, 7) lies in spots 0, 1 and 2; the search returns the last match in the list.
    EXPECT_EQ(at(7, 7), "2");    // the overlap goes to the later spot
    EXPECT_EQ(at(2, 2), "1");
    // Spot 1 spans 0..10 and spot 2 spans 5..15, both inclusive, so (10, 10) is in both and the
    // later one wins.
    EXPECT_EQ(at(10, 10), "2");  // right and bottom edges belong to the spot
    // (20, 22) is within spot 3's rows, but its width is 0, so the search falls back to spot 0.
    EXPECT_EQ(at(20, 22), "0");  // a spot of zero width is never hit
    EXPECT_EQ(at(31, 0), "nil");
    EXPECT_EQ(button->name(button->FindHotSpotWithTag("a")), "1");  // the first of equal tags
    EXPECT_EQ(button->FindHotSpotWithTag("c"), nullptr);

    // A leading null entry shifts every index up by one, so "b" becomes 3.
    button->HotSpot->insert(button->HotSpot->begin(), nullptr);
    EXPECT_EQ(button->name(button->FindHotSpotWithTag("b")), "3");  // nil entries are skipped
    EXPECT_EQ(at(7, 7), "3");
    // (7, 7) is matched before the search reaches index 0, but (100, 100) misses every spot, so
    // the search runs down to the null entry and throws.
    EXPECT_THROW(at(100, 100), platform::NilObjectException);  // the search reaches the nil entry

    // With no list, the tag search returns null, while the point search and DoOpen throw.
    button->HotSpot = nullptr;
    EXPECT_EQ(button->FindHotSpotWithTag("a"), nullptr);
    EXPECT_THROW(at(1, 1), platform::NilObjectException);
    EXPECT_THROW(button->DoOpen(), platform::NilObjectException);
}

TEST_F(ButtonViewTest, OpeningAddsTheFrameOnlyToAnEmptyList) {
    auto button = KV2MakeView<RecordingButton>();
    button->resize(40, 20, false);
    button->DoOpen();
    EXPECT_EQ(button->spotsAtOpen, 0u);  // the view's own Open ran first
    ASSERT_EQ(button->HotSpot->size(), 1u);
    EXPECT_EQ((*button->HotSpot)[0]->description(), "0,0,40,20");
    // A second open leaves the list alone, because it is no longer empty.
    button->DoOpen();
    EXPECT_EQ(button->HotSpot->size(), 1u);
}

TEST_F(ButtonViewTest, APressAndReleaseOnTheSameSpotIsAClick) {
    auto button = placedButton();
    *button->HotSpot = {tagged("picture", 0, 0, 10, 10), tagged("label", 14, 0, 20, 10)};
    bool stop = false;
    // A press on the picture spot returns true, refreshes once and sets DownFrame.
    EXPECT_TRUE(button->DoMouseDown(2, 2));
    EXPECT_EQ(host->invalidated.size(), 1u);
    EXPECT_EQ(button->name(button->downFrame()), "0");
    // (30, 5) lies outside the pressed spot, and ShouldDeliver returns false, so no MouseDrag is
    // logged; MouseWithin turns false and causes one refresh.
    button->DoMouseDrag(30, 5, stop);  // out: one refresh
    button->DoMouseDrag(31, 6, stop);  // still out: none
    EXPECT_FALSE(button->mouseWithin());
    EXPECT_EQ(host->invalidated.size(), 2u);
    button->DoMouseDrag(5, 5, stop);   // back: one refresh
    EXPECT_TRUE(button->mouseWithin());
    EXPECT_EQ(host->invalidated.size(), 3u);
    // The release on the spot's corner raises Action with the release point and then MouseUp, and
    // clears DownFrame and MouseWithin.
    button->DoMouseUp(10, 10);         // the spot's corner counts as inside
    EXPECT_EQ(host->invalidated.size(), 4u);
    EXPECT_EQ(button->events, (std::vector<std::string>{"MouseDown 0", "ShouldDeliver 0", "ShouldDeliver 0",
                                                        "MouseDrag 0", "Action 0 10,10", "MouseUp 0"}));
    EXPECT_EQ(button->downFrame(), nullptr);
    EXPECT_FALSE(button->mouseWithin());

    button->events.clear();
    button->DoMouseDown(3, 3);
    // (20, 5) is in the label spot, not the pressed one, so MouseUp reports nil, no Action is
    // raised and DownFrame is kept.
    button->DoMouseUp(20, 5);  // released on another spot: no click, the press stays
    EXPECT_EQ(button->events, (std::vector<std::string>{"MouseDown 0", "MouseUp nil"}));
    EXPECT_EQ(button->name(button->downFrame()), "0");

    button->events.clear();
    host->clearRecords();
    // (12, 5) falls in the gap between picture (0..10) and label (14..34): the press returns false
    // and causes no refresh.
    EXPECT_FALSE(button->DoMouseDown(12, 5));  // between the spots
    EXPECT_EQ(button->events, std::vector<std::string>{"MouseDown nil"});
    EXPECT_TRUE(host->invalidated.empty());
    EXPECT_TRUE(button->mouseWithin());
    EXPECT_EQ(button->downFrame(), nullptr);
    button->DoMouseDrag(13, 5, stop);  // a drag with nothing pressed
    EXPECT_EQ(button->events.back(), "MouseDrag nil");
}

TEST_F(ButtonViewTest, WithoutAutoRefreshOrWithDeliveryOutside) {
    auto button = placedButton();
    *button->HotSpot = {tagged("thumb", 0, 0, 10, 10)};
    // With AutoRefresh off, drags leave MouseWithin unchanged and nothing is invalidated.
    button->AutoRefresh = false;
    bool stop = false;
    button->DoMouseDown(1, 1);
    button->DoMouseDrag(30, 30, stop);
    EXPECT_TRUE(button->mouseWithin());  // drags never change it without AutoRefresh
    button->DoMouseUp(5, 5);
    EXPECT_TRUE(host->invalidated.empty());
    EXPECT_EQ(button->events.back(), "MouseUp 0");

    button->AutoRefresh = true;
    // When ShouldDeliver returns true, each drag outside the spot is passed on as MouseDrag.
    button->deliverOutside = true;
    button->events.clear();
    button->DoMouseDown(1, 1);
    button->DoMouseDrag(30, 30, stop);
    button->DoMouseDrag(-5, 40, stop);
    EXPECT_TRUE(button->mouseWithin());
    EXPECT_EQ(button->events, (std::vector<std::string>{"MouseDown 0", "ShouldDeliver 0", "MouseDrag 0",
                                                        "ShouldDeliver 0", "MouseDrag 0"}));
}

TEST_F(ButtonViewTest, PushButtonHotSpotFollowsTheFrame) {
    auto button = KV2MakeView<PushButton>();
    ASSERT_EQ(button->HotSpot->size(), 1u);
    // A new push button already holds one zero-size spot.
    EXPECT_EQ((*button->HotSpot)[0]->description(), "0,0,0,0");
    EXPECT_FALSE(button->DoMouseDown(0, 0));  // an empty spot is never hit
    button->resize(50, 22, false);
    ASSERT_EQ(button->HotSpot->size(), 1u);
    EXPECT_EQ((*button->HotSpot)[0]->description(), "0,0,50,22");
    button->DoOpen();
    EXPECT_EQ(button->HotSpot->size(), 1u);

    KV2Graphics measure;
    measure.TextFont("System");
    measure.TextSize(0);
    // Auto-sizing makes the width the text width plus 18 and the height the text height or 22,
    // whichever is larger; the spot follows the frame.
    for (const std::string text : {"", "Save the trip"}) {
        button->text = text;
        button->events.clear();
        button->AutoSizeForText();
        EXPECT_EQ(button->width(), measure.StringWidth(text) + 18) << text;
        EXPECT_EQ(button->height(), std::max(measure.TextHeight(), 22)) << text;
        EXPECT_EQ((*button->HotSpot)[0]->description(), button->frame()->description());
        button->events.clear();
        button->AutoSizeForText();  // the size it has: no Resized
        EXPECT_TRUE(button->events.empty());
    }
}

TEST_F(ButtonViewTest, PushButtonClickRunsTheHandlerOrRaisesAction) {
    auto button = KV2MakeView<PushButton>();
    button->resize(50, 22, false);
    button->attach(host, false, true);
    button->events.clear();
    bool stop = false;
    button->DoMouseDown(5, 5);
    button->DoMouseDrag(6, 6, stop);
    button->DoMouseUp(7, 8);
    EXPECT_EQ(button->events, std::vector<std::string>{"Action 0,0,50,22 at 7,8"});

    auto handler = std::make_shared<KV2EventHandler>();
    // The handler's target cannot be found, so the click still raises the view's Action event and
    // the host receives nothing.
    handler->targetCode = KV2Codes::inpt;  // a target that does not exist: still the Action event
    handler->targetName = "nobody";
    handler->messageCategory = "button";
    handler->messageSelector = KV2Code("push");
    button->EventHandlerTable->addHandler(KV2Codes::actn, handler);
    button->events.clear();
    button->DoMouseDown(5, 5);
    button->DoMouseUp(5, 5);
    EXPECT_EQ(button->events.size(), 1u);
    EXPECT_TRUE(host->received.empty());

    // With a second handler aimed at the parent, the message reaches the host and no Action event
    // is raised.
    auto toHost = std::make_shared<KV2EventHandler>();
    toHost->targetCode = KV2Codes::parn;
    toHost->messageCategory = "button";
    toHost->messageSelector = KV2Code("push");
    button->EventHandlerTable->addHandler(KV2Codes::actn, toHost);
    button->events.clear();
    button->DoMouseDown(5, 5);
    button->DoMouseUp(5, 5);
    EXPECT_TRUE(button->events.empty());
    ASSERT_EQ(host->received.size(), 1u);
    EXPECT_EQ(host->received[0]->selector, KV2Code("push"));
}

TEST_F(ButtonViewTest, PushButtonHandsTheThemeViewDownFrameAndMouseWithin) {
    auto button = KV2MakeView<PushButton>();
    button->resize(50, 22, false);
    ViewCanvas canvas(50, 22);
    // Painting needs a current theme, and none is set yet.
    EXPECT_THROW(canvas.paint(button), platform::NilObjectException);  // no current theme

    auto theme = std::make_shared<ParamsTheme>();
    Korvel2Theme::KV2Theme_ChangeTheme(theme);
    button->attach(host, false, true);
    button->DoMouseDown(5, 5);
    EXPECT_TRUE(canvas.paint(button));
    EXPECT_EQ(theme->part, "push_button");
    // The theme receives the view, its hot spot as the down frame, and MouseWithin as a Boolean,
    // in that order.
    ASSERT_EQ(theme->params->size(), 3u);
    EXPECT_EQ((*theme->params)[0].ObjectValue<KV2PushButtonView>(), button);
    EXPECT_EQ((*theme->params)[1].ObjectValue<KV2Rect>(), (*button->HotSpot)[0]);
    EXPECT_TRUE((*theme->params)[2].BooleanValue());
    EXPECT_EQ((*theme->params)[2].type(), platform::Variant::Type::Boolean);
}
