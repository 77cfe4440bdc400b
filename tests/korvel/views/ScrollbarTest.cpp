#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/KorvelFakes.h"
#include "korvel/core/KV2EventHandler.h"
#include "korvel/core/KV2EventHandlerTable.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2TagRect.h"
#include "korvel/views/KV2DefaultTheme.h"
#include "korvel/views/KV2ScrollbarView.h"
#include "korvel/views/Korvel2Theme.h"
#include "korvel/views/ViewHost.h"
#include "platform/Microseconds.h"
#include "platform/Text.h"
#include "platform/testing/ClockSeam.h"

namespace {

// A scroll bar that logs the drags its button view lets through, by tag.
class DragLoggingBar : public KV2ScrollbarView {
public:
    std::vector<std::string> drags;
    void ButtonEvent_MouseDrag(int32_t x, int32_t y, const std::shared_ptr<KV2Rect>& hotSpot) override {
        auto tagged = std::dynamic_pointer_cast<KV2TagRect>(hotSpot);
        drags.push_back(tagged ? tagged->Tag.StringValue() : "nil");
        KV2ScrollbarView::ButtonEvent_MouseDrag(x, y, hotSpot);
    }
};

class ScrollbarTest : public ::testing::Test {
protected:
    ScrollbarTest() : host(std::make_shared<ViewHost>()) { platform::SetMicroseconds(1000000); }
    ~ScrollbarTest() override { platform::ResetMicroseconds(); }

    // A vertical bar of 16 x 136 (track 104 long from 16) reporting to the host.
    template <class Bar = KV2ScrollbarView>
    std::shared_ptr<Bar> bar(int32_t orientation = 0) {
        auto view = KV2MakeView<Bar>();
        view->Orientation = orientation;
        if (orientation == 1) view->resize(136, 16, false);
        else view->resize(16, 136, false);
        view->attach(host, false, true);
        auto handler = std::make_shared<KV2EventHandler>();
        handler->targetCode = KV2Codes::parn;
        handler->messageCategory = "scroll";
        handler->messageSelector = KV2Code("valu");
        view->EventHandlerTable->addHandler(KV2Codes::actn, handler);
        return view;
    }
    std::shared_ptr<KV2Rect> spot(const std::shared_ptr<KV2ScrollbarView>& view, const char* tag) {
        return view->FindHotSpotWithTag(tag);
    }
    std::vector<int> reports() const {
        std::vector<int> values;
        for (const auto& m : host->received) values.push_back(m->params->Value(KV2Codes::valu).IntegerValue());
        return values;
    }
    static void at(double microseconds) { platform::SetMicroseconds(1000000 + microseconds); }

    KorvelEngineState state;
    std::shared_ptr<ViewHost> host;
    bool stop = false;
};

}  // namespace

TEST_F(ScrollbarTest, LayoutOfTheFourSpots) {
    auto view = KV2MakeView<KV2ScrollbarView>();
    EXPECT_EQ(view->Value(), 0);
    EXPECT_EQ(view->Maximum(), 100);
    EXPECT_EQ(view->LineStep(), 1);
    EXPECT_EQ(view->PageStep(), 20);
    std::vector<std::string> tags;
    for (const auto& s : *view->HotSpot) tags.push_back(std::dynamic_pointer_cast<KV2TagRect>(s)->Tag.StringValue());
    EXPECT_EQ(tags, (std::vector<std::string>{"track", "decrement", "increment", "thumb"}));

    struct Case {
        int orientation, width, height, page, value;
        const char* thumb;
    };
    const std::vector<Case> cases = {
        {0, 16, 136, 20, 0, "0,16,16,17"},     // 104 x 20 / 120 = 17.3
        {0, 16, 136, 20, 100, "0,103,16,17"},  // at the end of the track
        {0, 16, 136, 20, 50, "0,59,16,17"},    // 16 + 87 / 100 x 50 = 59.5
        {0, 16, 136, 1, 0, "0,16,16,16"},      // never shorter than 16
        {0, 16, 136, 200, 0, "0,16,16,69"},    // a page beyond the range: over half the track
        {0, 16, 40, 20, 0, "0,16,16,8"},       // a track shorter than 16
        {1, 136, 16, 20, 100, "103,0,17,16"},
    };
    for (const auto& c : cases) {
        view->Orientation = c.orientation;
        view->PageStep(false, c.page);
        view->Value(false, c.value);
        view->resize(c.width, c.height, false);
        view->resize(0, 0, false);
        view->resize(c.width, c.height, false);
        EXPECT_EQ(spot(view, "thumb")->description(), c.thumb) << c.width << "x" << c.height << " value " << c.value;
    }
    EXPECT_EQ(spot(view, "decrement")->description(), "0,0,16,16");
    EXPECT_EQ(spot(view, "increment")->description(), "120,0,16,16");
    EXPECT_EQ(spot(view, "track")->description(), "16,0,104,16");

    view->Orientation = 0;
    view->resize(16, 136, false);
    EXPECT_EQ(spot(view, "increment")->description(), "0,120,16,16");
    view->Orientation = 2;  // nothing is laid out any more
    view->resize(30, 30, false);
    EXPECT_EQ(spot(view, "increment")->description(), "0,120,16,16");

    view->Orientation = 0;
    view->Minimum(false, 5);
    view->Maximum(false, 5);  // an empty range puts the thumb at the start
    view->resize(16, 136, false);
    EXPECT_EQ(spot(view, "thumb")->top, 16);
}

TEST_F(ScrollbarTest, ArrowClicksStepAndAlwaysReport) {
    auto view = bar();
    auto inc = spot(view, "increment");
    view->Value(true, 100);
    EXPECT_TRUE(view->DoMouseDown(inc->left + 5, inc->top + 5));
    view->DoMouseUp(inc->left + 5, inc->top + 5);
    EXPECT_EQ(view->Value(), 100);
    EXPECT_EQ(reports(), std::vector<int>{100});

    auto dec = spot(view, "decrement");
    view->DoMouseDown(5, 5);
    view->DoMouseUp(5, 5);
    EXPECT_EQ(view->Value(), 99);
    EXPECT_EQ(spot(view, "thumb")->top, platform::ToInt32(16 + 87 / 100.0 * 99));
    EXPECT_EQ(reports(), (std::vector<int>{100, 99}));
    EXPECT_EQ(dec, spot(view, "decrement"));  // the same rectangle, laid out in place
}

TEST_F(ScrollbarTest, TrackPressesPageTowardsThePointerOnly) {
    auto view = bar();
    view->Value(true, 90);
    auto thumb = spot(view, "thumb");
    const int below = thumb->top + thumb->height + 3;
    EXPECT_TRUE(view->DoMouseDown(8, below));  // the button view tracks it
    EXPECT_EQ(view->Value(), 100);
    EXPECT_EQ(reports(), std::vector<int>{100});
    at(500000);
    view->DoMouseDrag(8, below, stop);  // the thumb covers the pointer now: no more paging
    EXPECT_EQ(view->Value(), 100);
    view->DoMouseUp(8, below);
    EXPECT_EQ(reports(), std::vector<int>{100});

    host->clearRecords();
    view->Value(true, 60);
    at(1000000);
    view->DoMouseDown(8, 20);  // above the thumb: pages down
    EXPECT_EQ(view->Value(), 40);
    at(1500000);
    view->DoMouseDrag(8, 130, stop);  // below the thumb while paging down: never up
    EXPECT_EQ(view->Value(), 40);
    at(1800000);
    view->DoMouseDrag(8, 20, stop);
    EXPECT_EQ(view->Value(), 20);
    EXPECT_EQ(reports(), (std::vector<int>{40, 20}));
}

TEST_F(ScrollbarTest, HoldingAnArrowRepeatsFasterAndFaster) {
    auto view = bar();
    view->Value(true, 50);
    view->DoMouseDown(5, 5);  // at 0: no step yet
    EXPECT_EQ(view->Value(), 50);
    const std::vector<std::pair<double, int>> drags = {
        {400000, 50},  // not more than 0.4 s
        {400001, 49},
        {600001, 49},  // the next needs more than 0.2 s
        {600002, 48},
        {700002, 48},  // then 0.1 s
        {700003, 47},
    };
    for (auto [time, expected] : drags) {
        at(time);
        view->DoMouseDrag(5, 5, stop);
        EXPECT_EQ(view->Value(), expected) << time;
    }
    view->DoMouseUp(5, 5);  // released inside: one more step
    EXPECT_EQ(view->Value(), 46);
    EXPECT_EQ(reports(), (std::vector<int>{49, 48, 47, 46}));

    view->DoMouseDown(5, 5);
    at(2000000);
    view->DoMouseDrag(5, 5, stop);
    view->DoMouseUp(5, 60);  // released outside: no step
    EXPECT_EQ(view->Value(), 45);
}

TEST_F(ScrollbarTest, DraggingTheThumbSetsTheValueFromItsPlace) {
    auto view = bar();
    auto thumb = spot(view, "thumb");
    EXPECT_TRUE(view->DoMouseDown(8, 20));  // 4 below the thumb's top
    view->DoMouseDrag(8, 20, stop);         // unchanged: nothing reported
    EXPECT_TRUE(reports().empty());
    view->DoMouseDrag(300, 64, stop);  // the thumb follows anywhere: top 60, 44 / 0.87 = 50.6
    EXPECT_EQ(view->Value(), 51);      // the nearest integer
    view->DoMouseDrag(8, 500, stop);  // beyond the end: the maximum, the thumb at the end
    EXPECT_EQ(view->Value(), 100);
    EXPECT_EQ(thumb->top, 103);
    view->DoMouseDrag(8, -500, stop);
    EXPECT_EQ(view->Value(), 0);
    EXPECT_EQ(thumb->top, 16);
    EXPECT_EQ(reports(), (std::vector<int>{51, 100, 0}));
}

TEST_F(ScrollbarTest, TheRangeHoldsForEveryChange) {
    auto view = bar();
    view->Minimum(true, 10);
    view->Maximum(true, 20);
    view->Value(true, 15);
    view->Value(true, 30);
    EXPECT_EQ(view->Value(), 20);
    view->Value(true, -3);
    EXPECT_EQ(view->Value(), 10);
    view->DoMouseDown(5, 5);
    view->DoMouseUp(5, 5);
    EXPECT_EQ(view->Value(), 10);
    auto track = spot(view, "track");
    auto thumb = spot(view, "thumb");
    view->DoMouseDown(8, thumb->top + thumb->height + 2);  // pages up by 20: stops at 20
    EXPECT_EQ(view->Value(), 20);
    view->DoMouseUp(8, track->top + track->height);
    auto inc = spot(view, "increment");
    view->DoMouseDown(8, inc->top + 2);
    for (double t : {500000.0, 800000.0, 1000000.0}) {
        at(t);
        view->DoMouseDrag(8, inc->top + 2, stop);
    }
    view->DoMouseUp(8, inc->top + 2);
    EXPECT_EQ(view->Value(), 20);
    for (int v : reports()) {
        EXPECT_GE(v, 10);
        EXPECT_LE(v, 20);
    }
}

TEST_F(ScrollbarTest, SelfRefreshAndOtherOrientations) {
    auto view = bar();
    view->SelfRefresh = false;
    view->DoMouseDown(5, 5);  // the pressed look still refreshes
    EXPECT_EQ(host->invalidated.size(), 1u);
    view->DoMouseUp(5, 5);    // and so does its end, but the value change does not
    EXPECT_EQ(host->invalidated.size(), 2u);

    auto other = bar(2);
    other->resize(16, 136, false);
    for (const auto& s : *other->HotSpot) *s = KV2Rect(0, 0, 0, 0);
    *spot(other, "track") = KV2Rect(0, 0, 16, 100);
    *spot(other, "thumb") = KV2Rect(0, 40, 16, 16);
    *spot(other, "increment") = KV2Rect(0, 110, 16, 16);
    other->Value(true, 50);
    other->DoMouseDown(8, 5);  // track: no paging, the value is still reported
    other->DoMouseUp(8, 5);
    EXPECT_EQ(other->Value(), 50);
    other->DoMouseDown(8, 45);  // thumb: nothing changes
    other->DoMouseDrag(8, 90, stop);
    other->DoMouseUp(8, 90);
    EXPECT_EQ(other->Value(), 50);
    EXPECT_EQ(spot(other, "thumb")->top, 40);
    other->DoMouseDown(8, 112);  // arrows still step
    other->DoMouseUp(8, 112);
    EXPECT_EQ(other->Value(), 51);
}

TEST_F(ScrollbarTest, PressesHoldsAndThumbDragsAlongEitherOrientation) {
    // One table for both bars, in coordinates along and across the bar: a
    // vertical bar reads them as (across, along), a horizontal one as
    // (along, across). Track 16 to 120 (104 long), thumb 17 long, at
    // 16 + 87 / 100 x value.
    enum Op { Press, Drag, Release };
    struct Step {
        const char* what;
        Op op;
        int along, across;
        double time;
        int value, thumbStart;
    };
    const std::vector<Step> steps = {
        {"track after the thumb: a page up", Press, 100, 8, 0, 80, 85},
        {"held: the thumb has reached the pointer", Drag, 100, 8, 400001, 80, 85},
        {"release on the track", Release, 100, 8, 400001, 80, 85},
        {"track before the thumb: a page down", Press, 30, 8, 500000, 60, 68},
        {"held, not more than 0.4 s", Drag, 30, 8, 900000, 60, 68},
        {"held, more than 0.4 s: another page", Drag, 30, 8, 900001, 40, 50},
        {"beyond the thumb: never the other way", Drag, 100, 8, 1200000, 40, 50},
        {"on the thumb's start: no page", Drag, 50, 8, 1300001, 40, 50},
        {"before it again", Drag, 30, 8, 1350002, 20, 33},
        {"and again", Drag, 30, 8, 1375003, 0, 16},
        {"release on the track", Release, 30, 8, 1375003, 0, 16},
        {"increment arrow", Press, 128, 8, 2000000, 0, 16},
        {"released inside: a line up", Release, 128, 8, 2000000, 1, 16},
        {"decrement arrow", Press, 5, 8, 2100000, 1, 16},
        {"released inside: a line down", Release, 5, 8, 2100000, 0, 16},
        {"thumb, 4 from its start", Press, 20, 8, 3000000, 0, 16},
        {"dragged, far off the bar: follows along it", Drag, 64, 300, 3000001, 51, 60},
        {"beyond the end: the maximum", Drag, 500, -40, 3000002, 100, 103},
        {"the same again: no change", Drag, 500, 8, 3000003, 100, 103},
        {"released off the thumb", Release, 500, 8, 3000004, 100, 103},
    };
    const std::vector<int> reported = {80, 60, 40, 20, 0, 1, 0, 51, 100};
    Korvel2Theme::KV2Theme_ChangeTheme(std::make_shared<KV2DefaultTheme>());
    for (int orientation : {0, 1}) {
        SCOPED_TRACE(orientation == 0 ? "vertical" : "horizontal");
        host->clearRecords();
        auto view = bar(orientation);
        view->Value(true, 60);
        auto thumb = spot(view, "thumb");
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            at(step.time);
            const int x = orientation == 0 ? step.across : step.along;
            const int y = orientation == 0 ? step.along : step.across;
            if (step.op == Press) EXPECT_TRUE(view->DoMouseDown(x, y));
            else if (step.op == Drag) view->DoMouseDrag(x, y, stop);
            else view->DoMouseUp(x, y);
            EXPECT_EQ(view->Value(), step.value);
            EXPECT_EQ(orientation == 0 ? thumb->top : thumb->left, step.thumbStart);
            EXPECT_EQ(orientation == 0 ? thumb->left : thumb->top, 0);
            EXPECT_EQ(orientation == 0 ? thumb->height : thumb->width, 17);
        }
        EXPECT_EQ(reports(), reported);

        // Drawn where it stands: the thumb's outline at the end of the track.
        ViewCanvas canvas(view->width(), view->height());
        ASSERT_TRUE(canvas.paint(view));
        auto pixel = [&](int along, int across) {
            return orientation == 0 ? canvas.at(across, along) : canvas.at(along, across);
        };
        EXPECT_EQ(pixel(103, 8), 0x555555u);
        EXPECT_EQ(pixel(119, 8), 0x555555u);
        EXPECT_NE(pixel(102, 8), 0x555555u);
    }
    Korvel2Theme::KV2Theme_ChangeTheme(nullptr);
}

TEST_F(ScrollbarTest, EveryNewPressStartsTheRepeatDelayAfresh) {
    auto view = bar();
    view->Value(true, 50);
    struct Step {
        bool press;  // else a drag on the arrow
        double time;
        int value;
    };
    const std::vector<Step> steps = {
        {true, 0, 50},         // no step at the press
        {false, 400000, 50},  {false, 400001, 49},  // after more than 0.4 s
        {false, 600001, 49},  {false, 600002, 48},  // then 0.2 s
        {false, 700003, 47},                        // then 0.1 s
        // A new press: 0.4 s again, counted from the new press.
        {true, 750000, 47},
        {false, 850001, 47},  {false, 1150000, 47}, {false, 1150001, 46},
        {false, 1350001, 46}, {false, 1350002, 45},
    };
    for (const Step& step : steps) {
        at(step.time);
        if (step.press) {
            view->DoMouseUp(5, 60);  // the previous press ends outside the arrow: no step
            EXPECT_TRUE(view->DoMouseDown(5, 5));
        } else {
            view->DoMouseDrag(5, 5, stop);
        }
        EXPECT_EQ(view->Value(), step.value) << step.time;
    }
}

TEST_F(ScrollbarTest, OnlyTheThumbIsDraggedOutsideItsHotSpot) {
    struct Case {
        const char* tag;
        int start;            // the value before the press
        int x, y;             // the press, in the hot spot
        int insideValue;      // after a drag inside it, once the repeat delay has passed
        int outsideValue;     // after a further drag outside the bar
        std::vector<std::string> drags;
    };
    // A vertical bar; at value 50 the thumb lies at 16 + 43 = 59, at 0 at 16.
    const std::vector<Case> cases = {
        {"decrement", 50, 8, 5, 49, 49, {"decrement"}},
        {"increment", 50, 8, 130, 51, 51, {"increment"}},
        {"track", 50, 8, 100, 90, 90, {"track"}},
        {"thumb", 0, 8, 20, 0, 100, {"thumb", "thumb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        auto view = bar<DragLoggingBar>();
        view->Value(true, c.start);
        at(0);
        ASSERT_TRUE(view->DoMouseDown(c.x, c.y));
        at(500000);
        view->DoMouseDrag(c.x, c.y, stop);
        EXPECT_EQ(view->Value(), c.insideValue);
        at(1000000);
        view->DoMouseDrag(40, 500, stop);
        EXPECT_EQ(view->Value(), c.outsideValue);
        EXPECT_EQ(view->drags, c.drags);
    }
}

// A range that does not start at 0: the thumb stands and drags relative to
// the minimum. A vertical bar, track 16 to 120; pressed 4 below the thumb's
// top and dragged so that the top lands at `to`.
TEST_F(ScrollbarTest, TheThumbCountsFromTheMinimum) {
    struct Case {
        int minimum, maximum, start;
        int thumbTop, thumbLength;  // at the start value
        int to;                     // the thumb's top after the drag
        int value;
    };
    const std::vector<Case> cases = {
        {10, 20, 10, 16, 69, 16, 10},      // 104 x 20 / 30 = 69.3; at the start
        {10, 20, 15, 33, 69, 16, 10},      // half way: 16 + 35 / 2 = 33.5, truncated
        {10, 20, 10, 16, 69, 34, 15},      // dragged half way
        {10, 20, 10, 16, 69, 51, 20},      // to the end of the track
        {-50, 50, 0, 59, 17, 16, -50},     // 16 + 87 / 2 = 59.5
        {-50, 50, -50, 16, 17, 60, 1},     // 44 / 0.87 = 50.6: 51 above -50
        {-50, 50, -50, 16, 17, 103, 50},
        {100, 300, 300, 104, 16, 60, 200},  // a thumb of the least length 16
        {100, 300, 100, 16, 16, 82, 250},   // 66 / 0.44 = 150
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minimum) + " to " + std::to_string(c.maximum) + ", from " +
                     std::to_string(c.start) + " to top " + std::to_string(c.to));
        host->clearRecords();
        auto view = bar();
        view->Minimum(false, c.minimum);
        view->Maximum(false, c.maximum);
        view->Value(true, c.start);
        auto thumb = spot(view, "thumb");
        EXPECT_EQ(thumb->top, c.thumbTop);
        EXPECT_EQ(thumb->height, c.thumbLength);
        ASSERT_TRUE(view->DoMouseDown(8, thumb->top + 4));
        view->DoMouseDrag(8, c.to + 4, stop);
        EXPECT_EQ(view->Value(), c.value);
        view->DoMouseUp(8, c.to + 4);
        EXPECT_EQ(reports(), c.value == c.start ? std::vector<int>{} : std::vector<int>{c.value});
    }
}

// A part the bar needs for a step, gone from its hot spots, is told by
// name. A bar of neither orientation lays nothing out and drags no thumb,
// so it needs no track (nor a hot spot list) for those; paging still looks
// for the thumb. Each case runs on a fresh bar at value 50; the pointer
// stands `along` pixels along the bar, in its middle across (for the third
// orientation, a square bar laid out by hand, on the diagonal, so that
// either reading hits the same spot).
TEST_F(ScrollbarTest, MissingPartsAreToldWhereTheyAreNeeded) {
    using Bar = std::shared_ptr<KV2ScrollbarView>;
    struct Pointer {
        int orientation;
        int x(int along) const { return orientation == 0 ? 8 : along; }
        int y(int along) const { return orientation == 1 ? 8 : along; }
    };
    auto remove = [](const Bar& view, const char* tag) { std::erase(*view->HotSpot, view->FindHotSpotWithTag(tag)); };
    struct Case {
        const char* what;
        std::function<void(const Bar&, const Pointer&)> act;
        const char* laidOut;  // thrown by a vertical or horizontal bar ("" = nothing)
        const char* other;    // thrown by a bar of neither orientation
    };
    const char* noTrack = "The scroll bar has no track.";
    const char* noThumb = "The scroll bar has no thumb.";
    const std::vector<Case> cases = {
        {"laid out without a track",
         [&](const Bar& view, const Pointer&) {
             remove(view, "track");
             view->Value(true, 40);
         },
         noTrack, ""},
        {"laid out without a hot spot list",
         [&](const Bar& view, const Pointer&) {
             view->HotSpot = nullptr;
             view->Value(true, 40);
         },
         "The view has no hot spot list.", ""},
        {"a track press without a thumb",
         [&](const Bar& view, const Pointer& p) {
             remove(view, "thumb");
             view->DoMouseDown(p.x(100), p.y(100));
         },
         noThumb, noThumb},
        {"a track hold after the thumb went",
         [&](const Bar& view, const Pointer& p) {
             view->DoMouseDown(p.x(100), p.y(100));
             remove(view, "thumb");
             at(500000);
             view->DoMouseDrag(p.x(100), p.y(100), stop);
         },
         noThumb, noThumb},
        {"a thumb drag after the track went",
         [&](const Bar& view, const Pointer& p) {
             view->DoMouseDown(p.x(62), p.y(62));
             remove(view, "track");
             view->DoMouseDrag(p.x(80), p.y(80), stop);
         },
         noTrack, ""},
    };
    for (int orientation : {0, 1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", orientation " + std::to_string(orientation));
            at(0);
            auto view = bar(orientation);
            view->Value(true, 50);
            if (orientation == 2) {
                view->resize(136, 136, false);
                *spot(view, "track") = KV2Rect(0, 16, 136, 104);
                *spot(view, "thumb") = KV2Rect(59, 59, 17, 17);
            }
            std::string thrown;
            try {
                c.act(view, Pointer{orientation});
            } catch (const platform::NilObjectException& e) {
                thrown = e.what();
            }
            EXPECT_EQ(thrown, orientation == 2 ? c.other : c.laidOut);
        }
    }
}

// Presses, holds and drags that move nothing: on a bar of neither
// orientation the track pages in no direction (though a press still
// reports) and the thumb stays where it was put, whichever reading of the
// pointer would page or move it; on a hot spot of another tag, or one
// without a tag, nothing happens at all.
TEST_F(ScrollbarTest, PressesThatMoveNothing) {
    struct Step {
        const char* what;
        bool press;  // else a drag, 0.5 s after the previous step
        int x, y;
        std::size_t reports;  // reported so far
    };
    // Track 0,0 to 136,120; thumb at 40,40 (16 x 16): a pointer at 5,5 lies
    // before it and one at 100,100 after it in both directions.
    const std::vector<Step> otherOrientation = {
        {"track before the thumb", true, 5, 5, 1},
        {"held", false, 5, 5, 1},
        {"track after the thumb", true, 100, 100, 2},
        {"held", false, 100, 100, 2},
        {"thumb", true, 45, 45, 2},
        {"dragged off it", false, 100, 100, 2},
    };
    for (int orientation : {2, -1}) {
        SCOPED_TRACE(orientation);
        host->clearRecords();
        auto view = bar(orientation);
        view->resize(136, 136, false);
        for (const auto& s : *view->HotSpot) *s = KV2Rect(0, 0, 0, 0);
        *spot(view, "track") = KV2Rect(0, 0, 136, 120);
        *spot(view, "thumb") = KV2Rect(40, 40, 16, 16);
        view->Value(true, 50);
        double time = 0;
        for (const Step& step : otherOrientation) {
            SCOPED_TRACE(step.what);
            at(time += 500000);
            if (step.press) {
                view->DoMouseUp(-50, -50);
                view->DoMouseDown(step.x, step.y);
            } else {
                view->DoMouseDrag(step.x, step.y, stop);
            }
            EXPECT_EQ(view->Value(), 50);
            EXPECT_EQ(spot(view, "thumb")->description(), "40,40,16,16");
            EXPECT_EQ(host->received.size(), step.reports);
        }
    }

    // A vertical bar with one more spot over the track, above the thumb,
    // pressed after the track above the thumb was (a page down, to 30; the
    // thumb then lies at 42): the hold there would page down again were it
    // taken for the track's.
    for (bool tagged : {true, false}) {
        SCOPED_TRACE(tagged ? "a spot of another tag" : "a spot without a tag");
        auto view = bar();
        view->Value(true, 50);
        std::shared_ptr<KV2Rect> extra = std::make_shared<KV2Rect>(0, 20, 16, 20);
        if (tagged) {
            auto grip = std::make_shared<KV2TagRect>(0, 20, 16, 20);
            grip->Tag = "grip";
            extra = grip;
        }
        view->HotSpot->push_back(extra);
        at(0);
        view->DoMouseDown(8, 45);
        view->DoMouseUp(8, 45);
        ASSERT_EQ(view->Value(), 30);
        host->clearRecords();
        EXPECT_TRUE(view->DoMouseDown(8, 30));
        for (double t : {500000.0, 1000000.0, 1200000.0}) {
            at(t);
            view->DoMouseDrag(8, 30, stop);
        }
        view->DoMouseUp(8, 30);
        view->resize(16, 140, false);  // laid out again: the extra spot keeps its place
        EXPECT_EQ(view->Value(), 30);
        EXPECT_TRUE(host->received.empty());
        EXPECT_EQ(extra->description(), "0,20,16,20");
    }
}

// A hold on the track stops paging once the pointer is on the thumb, both
// of whose ends belong to it. A vertical bar, thumb 17 long; the hold is
// made on the track (the press was), the pointer on the thumb's first or
// last pixel after the press's page.
TEST_F(ScrollbarTest, AHoldOnTheTrackStopsOnEitherEndOfTheThumb) {
    struct Case {
        const char* what;
        int start, press;
        bool onEnd;  // else on the thumb's start
        int afterPress;
    };
    const std::vector<Case> cases = {
        {"paging up, on the thumb's end", 0, 100, true, 20},
        {"paging down, on the thumb's start", 100, 50, false, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = bar();
        view->Value(true, c.start);
        at(0);
        view->DoMouseDown(8, c.press);
        ASSERT_EQ(view->Value(), c.afterPress);
        auto thumb = spot(view, "thumb");
        const int on = c.onEnd ? thumb->top + thumb->height : thumb->top;
        at(500000);
        view->DoMouseDrag(8, on, stop);
        EXPECT_EQ(view->Value(), c.afterPress) << "held at " << on;
    }
}
