#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/KorvelFakes.h"
#include "korvel/core/KV2TagRect.h"
#include "korvel/core/Korvel2Utilities.h"
#include "korvel/views/KV2DefaultTheme.h"
#include "korvel/views/KV2PopupMenuView.h"
#include "korvel/views/KV2PushButtonView.h"
#include "korvel/views/KV2ScrollbarView.h"
#include "korvel/views/KV2StateButtonView.h"
#include "korvel/views/Korvel2Theme.h"
#include "korvel/views/ViewHost.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "zn/KV2Gradient.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kOutline = 0xADADAD;

uint32_t rampStep(uint32_t from, uint32_t to, int n, int i) {
    KV2Gradient ramp;
    ramp.StartColor = from;
    ramp.EndColor = to;
    return ramp.Steps(n).at(static_cast<std::size_t>(i));
}

int countColour(const ViewCanvas& canvas, uint32_t colour, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) count += canvas.at(x, y) == colour ? 1 : 0;
    return count;
}

std::shared_ptr<KV2TagRect> spot(const char* tag, int l, int t, int w, int h) {
    auto r = std::make_shared<KV2TagRect>(l, t, w, h);
    r->Tag = tag;
    return r;
}

// Where text drawn in the system font with its baseline at (0, 0) leaves
// ink, relative to that point: the left bearing, the cap top and the last
// row above the baseline.
ViewCanvas::Ink inkAtOrigin(const std::string& text) {
    ViewCanvas reference(200, 60);
    reference.graphics->TextFont("System");
    reference.graphics->TextSize(0);
    reference.graphics->ForeColor(0x111111);
    reference.graphics->DrawString(text, 20, 40, -1, false);
    auto ink = reference.ink(0, 0, 200, 60);
    return {ink.left - 20, ink.top - 40, ink.right - 20, ink.bottom - 40};
}

class DefaultThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        theme = std::make_shared<KV2DefaultTheme>();
        Korvel2Theme::KV2Theme_ChangeTheme(theme);
    }
    void TearDown() override { Korvel2Theme::KV2Theme_ChangeTheme(nullptr); }

    bool drawStateButton(ViewCanvas& canvas, const Korvel2Utilities::RectList& spots, int style, int value,
                         std::shared_ptr<KV2Rect> down, bool within, const std::string& label = "") {
        return Korvel2Theme::KV2Theme_DrawPart(
            canvas.graphics, style == 0 ? "checkbox" : "radio_button", 0,
            KV2MakeThemeParams({nullptr, Korvel2Utilities::KV2RectListToDictionary(&spots), label, style, value,
                                down, within}));
    }

    KorvelEngineState state;
    std::shared_ptr<KV2DefaultTheme> theme;
};

}  // namespace

TEST_F(DefaultThemeTest, PushButtonFaceAndTextFollowTheState) {
    struct Case {
        const char* name;
        bool enabled;
        bool down;
        bool within;
        uint32_t top, bottom, text;
    };
    const std::vector<Case> cases = {
        {"normal", true, false, false, 0xFEFEFE, 0xD7D7D7, 0x111111},
        {"down frame, pointer outside", true, true, false, 0xFEFEFE, 0xD7D7D7, 0x111111},
        {"pressed", true, true, true, 0xB9B9B9, 0x797979, 0xEEEEEE},
        {"disabled, even when pressed", false, true, true, 0xFEFEFE, 0xEEEEEE, 0xBBBBBB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = KV2MakeView<KV2PushButtonView>();
        button->resize(80, 30, false);
        button->text = "HIIH";
        button->Enabled = c.enabled;
        ViewCanvas canvas(80, 30);
        auto down = c.down ? button->frame() : nullptr;
        EXPECT_TRUE(theme->DrawPushButton(canvas.graphics, button, down, c.within));
        // Rows 0 .. 28 carry the ramp over 29 steps; the corners stay clear.
        for (int row : {2, 14, 27}) EXPECT_EQ(canvas.at(8, row), rampStep(c.top, c.bottom, 29, row)) << row;
        EXPECT_EQ(canvas.at(0, 0), kWhite);
        EXPECT_EQ(canvas.at(79, 29), kWhite);
        EXPECT_EQ(canvas.at(40, 29), kOutline);
        EXPECT_GT(canvas.at(2, 2) & 0xFF, 0xE0u);  // outside the 22-pixel rounded corner
        // The text's full-coverage pixels are exactly its colour: the
        // darkest on a light face, the lightest on the pressed one.
        uint32_t extreme = canvas.at(30, 15);
        for (int y = 5; y < 25; ++y)
            for (int x = 20; x < 60; ++x) {
                const uint32_t here = canvas.at(x, y);
                if (c.text == 0xEEEEEE ? (here & 0xFF) > (extreme & 0xFF) : (here & 0xFF) < (extreme & 0xFF))
                    extreme = here;
            }
        EXPECT_EQ(extreme, c.text);
        EXPECT_EQ(canvas.graphics->Context()->ForeColor(), kOutline);
    }
}

TEST_F(DefaultThemeTest, PushButtonTextIsCentredOrStartsAtZeroWhenTooWide) {
    auto leftmostText = [](const ViewCanvas& canvas, int width) {
        for (int x = 0; x < width; ++x)
            for (int y = 2; y < 18; ++y)
                if ((canvas.at(x, y) & 0xFF) < 0x70) return x;  // far darker than the face
        return -1;
    };
    auto button = KV2MakeView<KV2PushButtonView>();
    button->resize(120, 20, false);
    button->text = "HI";
    ViewCanvas centred(120, 20);
    ASSERT_TRUE(Korvel2Theme::KV2Theme_DrawPart(centred.graphics, "push_button", 0,
                                                KV2MakeThemeParams({button, nullptr, false})));
    EXPECT_GT(leftmostText(centred, 120), 40);

    button->resize(40, 20, false);
    button->text = "HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH";
    ViewCanvas wide(40, 20);
    theme->DrawPushButton(wide.graphics, button, nullptr, false);
    const int left = leftmostText(wide, 40);
    EXPECT_GE(left, 0);
    EXPECT_LE(left, 3);
    EXPECT_GT(wide.ink(0, 9, 37, 16, 0xC0).right, 25);  // cut (with an ellipsis) at the view's width, not before
}

TEST_F(DefaultThemeTest, CheckBoxDrawsBoxFramesAndMark) {
    const Korvel2Utilities::RectList spots = {spot("picture", 2, 2, 13, 13)};
    ViewCanvas plain(20, 20);
    ASSERT_TRUE(drawStateButton(plain, spots, 0, 0, nullptr, false));
    ASSERT_TRUE(KV2DefaultTheme::SharedBoxPicture());  // made by the first box drawn
    EXPECT_EQ(plain.at(2, 2), kOutline);
    EXPECT_EQ(plain.at(14, 14), kOutline);
    EXPECT_EQ(plain.at(5, 8), rampStep(0xFEFEFE, 0xD7D7D7, 13, 6));  // box gradient, row 6
    EXPECT_EQ(plain.at(3, 3), rampStep(0xFEFEFE, 0xD7D7D7, 13, 1));   // no pressed frame
    EXPECT_EQ(plain.at(14, 1), kWhite);                               // no mark

    ViewCanvas pressed(20, 20);
    drawStateButton(pressed, spots, 0, 0, spots[0], true);
    EXPECT_EQ(pressed.at(3, 3), kOutline);

    ViewCanvas checked(20, 20);
    drawStateButton(checked, spots, 0, 7, nullptr, false);  // any non-zero value
    EXPECT_EQ(checked.at(5, 5), 0x111111u);   // the mark starts at (l + 3, t + 3)
    EXPECT_EQ(checked.at(14, 1), 0x111111u);  // and its right arm ends above the box
    const auto mark = checked.ink(0, 0, 20, 20);  // elbow at (8, 9), drawn 2 x 2
    EXPECT_EQ(std::vector<int>({mark.left, mark.top, mark.right, mark.bottom}), std::vector<int>({5, 1, 15, 10}));
    EXPECT_EQ(checked.graphics->Context()->PenWidth(), 1);  // pen size restored
    EXPECT_EQ(checked.graphics->Context()->PenHeight(), 1);
}

TEST_F(DefaultThemeTest, RadioButtonMasksTheSharedBoxToAnOval) {
    const Korvel2Utilities::RectList spots = {spot("picture", 2, 2, 13, 13)};
    auto maskCorner = [] { return KV2DefaultTheme::SharedBoxPicture()->Mask()->RGBSurface()->Pixel(0, 0); };

    ViewCanvas radio(20, 20);
    drawStateButton(radio, spots, 1, 1, nullptr, false);
    EXPECT_EQ(maskCorner(), kWhite);          // the box's corner is hidden
    EXPECT_EQ(radio.at(2, 2), kWhite);
    EXPECT_EQ(radio.at(8, 8), 0x444444u);     // the dot
    const auto dot = radio.ink(0, 0, 20, 20);   // filled in (5, 5, 7, 7)
    EXPECT_EQ(std::vector<int>({dot.left, dot.top, dot.right, dot.bottom}), std::vector<int>({5, 5, 11, 11}));

    ViewCanvas box(20, 20);
    drawStateButton(box, spots, 0, 0, nullptr, false);
    EXPECT_EQ(maskCorner(), 0x000000u);       // square again

    ViewCanvas off(20, 20);
    drawStateButton(off, spots, 1, 0, nullptr, false);
    EXPECT_EQ(off.at(8, 8), rampStep(0xFEFEFE, 0xD7D7D7, 13, 6));
}

TEST_F(DefaultThemeTest, StateButtonLabelAndParameterFailures) {
    const Korvel2Utilities::RectList spots = {spot("label", 2, 2, 40, 16), spot("other", 0, 0, 5, 5)};
    ViewCanvas labelled(60, 20);
    EXPECT_TRUE(drawStateButton(labelled, spots, 0, 1, nullptr, false, "HIH"));
    EXPECT_GT(countColour(labelled, 0x111111, 2, 2, 42, 18), 0);
    EXPECT_EQ(labelled.graphics->Context()->ForeColor(), 0x111111u);

    ViewCanvas style2(20, 20);  // a style that is neither box nor circle draws no picture
    EXPECT_TRUE(theme->DrawStateButton(style2.graphics, nullptr, &spots, "", 2, 1, nullptr, false));
    EXPECT_TRUE(theme->DrawStateButton(style2.graphics, nullptr, nullptr, "", 0, 1, nullptr, false));

    const Korvel2Utilities::RectList plainRect = {std::make_shared<KV2Rect>(0, 0, 13, 13)};
    EXPECT_THROW(drawStateButton(style2, plainRect, 0, 0, nullptr, false), platform::TypeMismatchException);
    EXPECT_THROW(Korvel2Theme::KV2Theme_DrawPart(style2.graphics, "checkbox", 0, KV2MakeThemeParams({})),
                 platform::NilObjectException);  // no hot-spot set
    EXPECT_THROW(Korvel2Theme::KV2Theme_DrawPart(style2.graphics, "push_button", 0,
                                                 KV2MakeThemeParams({std::make_shared<KV2Rect>()})),
                 platform::TypeMismatchException);  // a view of another class
    EXPECT_THROW(Korvel2Theme::KV2Theme_DrawPart(style2.graphics, "scroll_bar", 0, KV2MakeThemeParams({})),
                 platform::NilObjectException);
    EXPECT_FALSE(Korvel2Theme::KV2Theme_DrawPart(style2.graphics, "slider", 0, KV2MakeThemeParams({})));
}

TEST_F(DefaultThemeTest, PopupMenuFaceTextAndArrows) {
    auto popup = KV2MakeView<KV2PopupMenuView>();
    popup->resize(120, 22, false);
    popup->Text = "HIH";
    for (bool pressed : {false, true}) {
        SCOPED_TRACE(pressed);
        ViewCanvas canvas(120, 22);
        EXPECT_TRUE(Korvel2Theme::KV2Theme_DrawPart(canvas.graphics, "popup_menu", 0,
                                                    KV2MakeThemeParams({popup, pressed, true})));
        const uint32_t text = pressed ? 0xEEEEEE : 0x111111;
        const uint32_t top = pressed ? 0xB9B9B9 : 0xFEFEFE, bottom = pressed ? 0x797979 : 0xD7D7D7;
        EXPECT_EQ(canvas.at(60, 3), rampStep(top, bottom, 21, 3));
        EXPECT_EQ(canvas.at(108, 8), text);   // up arrow in (105, 4, 6, 5)
        EXPECT_EQ(canvas.at(108, 13), text);  // down arrow in (105, 12, 6, 5)
        EXPECT_EQ(canvas.at(108, 11), rampStep(top, bottom, 21, 11));  // between them
        EXPECT_GT(countColour(canvas, text, 10, 0, 40, 22), 0);
    }
    ViewCanvas pointerOutside(120, 22);  // held down with the pointer outside: the normal look
    theme->DrawPopupMenu(pointerOutside.graphics, popup, true, false);
    EXPECT_EQ(pointerOutside.at(60, 3), rampStep(0xFEFEFE, 0xD7D7D7, 21, 3));
    EXPECT_EQ(pointerOutside.at(108, 8), 0x111111u);
    popup->Enabled = false;  // a popup menu has no disabled look
    ViewCanvas canvas(120, 22);
    theme->DrawPopupMenu(canvas.graphics, popup, false, false);
    EXPECT_EQ(canvas.at(60, 3), rampStep(0xFEFEFE, 0xD7D7D7, 21, 3));
}

TEST_F(DefaultThemeTest, ScrollBarGradientsAndArrowsFollowTheOrientation) {
    auto vertical = KV2MakeView<KV2ScrollbarView>();
    vertical->resize(16, 100, false);
    ViewCanvas v(16, 100);
    ASSERT_TRUE(v.paint(vertical));
    EXPECT_EQ(v.at(0, 0), kOutline);                    // decrement frame
    EXPECT_EQ(v.at(8, 10), 0x111111u);                   // arrow up in (5, 5, 7, 7)
    EXPECT_EQ(v.at(8, 91), 0x111111u);                   // arrow down in (5, 89, 7, 7)
    EXPECT_EQ(v.at(0, 16), 0x555555u);                   // thumb at the start of the track
    EXPECT_EQ(v.at(1, 20), 0xB9B9B9u);                   // thumb gradient, left to right
    EXPECT_EQ(v.at(2, 20), rampStep(0xB9B9B9, 0x797979, 14, 1));
    EXPECT_EQ(v.at(0, 50), kOutline);                    // track frame
    EXPECT_EQ(v.at(1, 50), 0xD7D7D7u);                   // track gradient, left to right
    EXPECT_EQ(v.at(2, 50), rampStep(0xD7D7D7, 0xFEFEFE, 14, 1));
    EXPECT_EQ(v.at(2, 60), v.at(2, 50));

    auto horizontal = KV2MakeView<KV2ScrollbarView>();
    horizontal->Orientation = 1;
    horizontal->resize(100, 16, false);
    ViewCanvas h(100, 16);
    h.paint(horizontal);
    EXPECT_EQ(h.at(10, 8), 0x111111u);                   // arrow left in (5, 5, 7, 7)
    EXPECT_EQ(h.at(7, 8), 0x111111u);
    EXPECT_EQ(h.at(91, 8), 0x111111u);                   // arrow right in (89, 5, 7, 7)
    EXPECT_EQ(h.at(50, 1), 0xD7D7D7u);                   // track gradient, top to bottom
    EXPECT_EQ(h.at(50, 2), rampStep(0xD7D7D7, 0xFEFEFE, 14, 1));
    EXPECT_EQ(h.at(60, 2), h.at(50, 2));

    // Each arrow lies in the 7 x 7 box at (l + 5, t + 5) of its hot spot.
    auto box = [](const ViewCanvas::Ink& ink) { return std::vector<int>({ink.left, ink.top, ink.right, ink.bottom}); };
    EXPECT_EQ(box(v.ink(0, 0, 16, 16)), std::vector<int>({5, 6, 11, 11}));     // up
    EXPECT_EQ(box(v.ink(0, 84, 16, 100)), std::vector<int>({5, 89, 11, 94}));  // down
    EXPECT_EQ(box(h.ink(0, 0, 16, 16)), std::vector<int>({6, 5, 11, 11}));     // left
    EXPECT_EQ(box(h.ink(84, 0, 100, 16)), std::vector<int>({89, 5, 94, 11}));  // right

    auto other = KV2MakeView<KV2ScrollbarView>();
    other->Orientation = 2;  // nothing is laid out: the thumb stays where it was put
    *other->HotSpot->at(3) = KV2Rect(0, 0, 16, 16);
    other->resize(16, 40, false);
    ViewCanvas o(16, 40);
    o.paint(other);
    EXPECT_EQ(o.at(1, 1), 0xB9B9B9u);
    EXPECT_EQ(o.at(1, 2), rampStep(0xB9B9B9, 0x797979, 14, 1));  // top to bottom
    EXPECT_EQ(o.at(2, 2), o.at(1, 2));
    EXPECT_EQ(o.at(8, 30), rampStep(0xFEFEFE, 0xD7D7D7, 40, 30));  // background top to bottom
}

TEST_F(DefaultThemeTest, ColourButtonWellAndFrames) {
    ViewCanvas canvas(50, 30);
    canvas.graphics->Offset(0, 0);
    ASSERT_TRUE(Korvel2Theme::KV2Theme_DrawPart(
        canvas.graphics, "std_colrbtn", 0, KV2MakeThemeParams({std::make_shared<KV2Rect>(7, 7, 40, 20), 0x3366CC})));
    EXPECT_EQ(canvas.at(0, 0), 0x999999u);
    EXPECT_EQ(canvas.at(39, 19), 0x999999u);
    EXPECT_EQ(canvas.at(40, 20), kWhite);  // drawn at the origin, 40 x 20
    EXPECT_EQ(canvas.at(1, 10), rampStep(0xFEFEFE, 0xDDDDDD, 20, 10));
    EXPECT_EQ(canvas.at(3, 3), 0xCCCCCCu);
    EXPECT_EQ(canvas.at(36, 16), 0xCCCCCCu);
    EXPECT_EQ(canvas.at(4, 4), 0x3366CCu);
    EXPECT_EQ(canvas.at(35, 15), 0x3366CCu);
    EXPECT_EQ(canvas.at(36, 10), 0xCCCCCCu);  // the well stops inside the inner frame
    EXPECT_EQ(canvas.at(10, 16), 0xCCCCCCu);
    EXPECT_THROW(theme->DrawColorButton(canvas.graphics, nullptr, 0), platform::NilObjectException);
}

TEST_F(DefaultThemeTest, TextStandsOnItsBaselineAtEveryHeight) {
    KV2Graphics system;
    system.TextFont("System");
    system.TextSize(0);
    const auto glyphs = inkAtOrigin("HIH");  // no descenders: the ink ends on the baseline
    ASSERT_FALSE(glyphs.empty());
    auto baselineOf = [&](int height) {
        return platform::ToInt32(height / 2.0 - system.TextHeight() / 2.0 + system.TextAscent());
    };
    auto expectTextAt = [&](const ViewCanvas::Ink& ink, int x, int y) {
        EXPECT_EQ(ink.left, x + glyphs.left);
        EXPECT_EQ(ink.top, y + glyphs.top);
        EXPECT_EQ(ink.bottom, y + glyphs.bottom);
        EXPECT_EQ(ink.right - ink.left, glyphs.right - glyphs.left);
    };
    for (int height : {17, 22, 31, 40}) {
        SCOPED_TRACE(height);
        {
            SCOPED_TRACE("push button: centred");
            auto button = KV2MakeView<KV2PushButtonView>();
            button->resize(70, height, false);
            button->text = "HIH";
            ViewCanvas canvas(70, height);
            ASSERT_TRUE(canvas.paint(button));
            const int x = platform::ToInt32(35 - system.StringWidth("HIH") / 2.0);
            expectTextAt(canvas.ink(0, 0, 70, height), x, baselineOf(height));
        }
        {
            SCOPED_TRACE("popup menu: from the left inset, clear of the arrows");
            auto popup = KV2MakeView<KV2PopupMenuView>();
            popup->resize(90, height, false);
            popup->Text = "HIH";
            ViewCanvas canvas(90, height);
            ASSERT_TRUE(canvas.paint(popup));
            expectTextAt(canvas.ink(0, 0, 90 - height + 7, height), 10, baselineOf(height));
        }
        for (bool radio : {false, true}) {
            SCOPED_TRACE(radio ? "radio button label" : "check box label");
            auto button = KV2MakeView<KV2StateButtonView>();
            if (radio) button->setupRadioButton("HIH");
            else button->setupCheckbox("HIH");
            button->resize(button->width(), height, false);  // the spots are centred again
            auto label = button->FindHotSpotWithTag("label");
            ViewCanvas canvas(button->width(), height);
            ASSERT_TRUE(canvas.paint(button));
            expectTextAt(canvas.ink(label->left - 2, 0, button->width(), height), label->left,
                         label->top + system.TextAscent());
        }
    }
}

TEST_F(DefaultThemeTest, PopupArrowsFollowTheHeight) {
    for (int height : {18, 22, 31, 41}) {
        SCOPED_TRACE(height);
        auto popup = KV2MakeView<KV2PopupMenuView>();
        popup->resize(90, height, false);
        ViewCanvas canvas(90, height);
        ASSERT_TRUE(canvas.paint(popup));
        // Both 6 x 5, at x = width - height + 7; up at height / 2 - 7, down at height / 2 + 1.
        const int x = 90 - height + 7;
        const int up = platform::ToInt32(height / 2.0 - 7), down = platform::ToInt32(height / 2.0 + 1);
        const auto upInk = canvas.ink(x - 5, up - 3, x + 11, up + 5);
        const auto downInk = canvas.ink(x - 5, down, x + 11, down + 8);
        EXPECT_EQ(upInk.left, x);
        EXPECT_EQ(upInk.right, x + 5);
        EXPECT_EQ(upInk.bottom, up + 4);  // pointing up: wide at the bottom of its box
        EXPECT_GE(upInk.top, up);
        EXPECT_EQ(downInk.left, x);
        EXPECT_EQ(downInk.right, x + 5);
        EXPECT_EQ(downInk.top, down);     // pointing down: wide at the top
        EXPECT_LE(downInk.bottom, down + 4);
        EXPECT_TRUE(canvas.ink(x - 5, up + 5, x + 11, down).empty());  // nothing between them
    }
}

TEST_F(DefaultThemeTest, ARadioButtonShowsItsPressedRing) {
    const Korvel2Utilities::RectList spots = {spot("picture", 2, 2, 13, 13)};
    ViewCanvas idle(20, 20);
    drawStateButton(idle, spots, 1, 0, nullptr, true);
    ViewCanvas outside(20, 20);
    drawStateButton(outside, spots, 1, 0, spots[0], false);  // pressed, but the pointer left
    ViewCanvas pressed(20, 20);
    drawStateButton(pressed, spots, 1, 0, spots[0], true);
    // The inner ring (3, 3, 11, 11) crosses row 8 at x = 3 and x = 13.
    for (const ViewCanvas* canvas : {&idle, &outside}) {
        EXPECT_EQ(canvas->at(3, 8), rampStep(0xFEFEFE, 0xD7D7D7, 13, 6));
        EXPECT_EQ(canvas->at(13, 8), rampStep(0xFEFEFE, 0xD7D7D7, 13, 6));
    }
    EXPECT_LT(pressed.at(3, 8) & 0xFF, 0xC8u);
    EXPECT_LT(pressed.at(13, 8) & 0xFF, 0xC8u);
    EXPECT_EQ(pressed.at(8, 8), idle.at(8, 8));  // the inside stays the box
    EXPECT_EQ(pressed.at(2, 8), idle.at(2, 8));  // and the outer ring is the same
}

TEST_F(DefaultThemeTest, HotSpotsArePaintedInListOrder) {
    // A label placed before an overlapping picture is covered by it; placed
    // after, it is drawn over the box.
    auto box = spot("picture", 2, 2, 13, 13);
    auto label = spot("label", 2, 2, 40, 16);
    ViewCanvas labelFirst(44, 20);
    drawStateButton(labelFirst, {label, box}, 0, 0, nullptr, false, "HHHHH");
    ViewCanvas pictureFirst(44, 20);
    drawStateButton(pictureFirst, {box, label}, 0, 0, nullptr, false, "HHHHH");

    EXPECT_TRUE(labelFirst.ink(3, 3, 14, 14).empty());  // the box hides the label inside it
    EXPECT_EQ(labelFirst.at(2, 8), kOutline);
    EXPECT_EQ(labelFirst.at(14, 8), kOutline);
    EXPECT_FALSE(pictureFirst.ink(3, 3, 14, 14).empty());  // the label over the box
    // Beyond the box both show the same label.
    for (int y = 0; y < 20; ++y)
        for (int x = 16; x < 44; ++x) ASSERT_EQ(labelFirst.at(x, y), pictureFirst.at(x, y)) << x << "," << y;
}
