/*
 * Tests for the checkbox and radio button view, driven through a StateButton subclass that records
 * its action and message events, a ParamsTheme that keeps the last part it was asked to draw, and
 * a fixture that builds buttons inside a ViewHost fake. Buttons are made with make, pressed on
 * their "picture" spot with click, and read back through the "int" property. The host's received
 * and invalidated records show what reached the parent and what was repainted. TearDown sets the
 * current theme to nullptr so that a theme installed by one test does not carry into the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/KorvelFakes.h"
#include "korvel/core/KV2EventHandler.h"
#include "korvel/core/KV2EventHandlerTable.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2NotificationCenter.h"
#include "korvel/core/KV2TagRect.h"
#include "korvel/core/Korvel2Engine.h"
#include "korvel/core/KorvelStandardProperties.h"
#include "korvel/views/KV2StateButtonView.h"
#include "korvel/views/Korvel2Theme.h"
#include "korvel/views/ViewHost.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

using platform::Dictionary;
using platform::Variant;

namespace {

// Records "Action" and "HandleMessage <category>" in events. onAction runs inside the action
// event, so a test can read other buttons at the moment the click is reported.
class StateButton : public KV2StateButtonView {
public:
    std::vector<std::string> events;
    std::function<void()> onAction;
    void StateButtonEvent_Action(const std::shared_ptr<KV2Rect>&, int32_t, int32_t) override {
        events.push_back("Action");
        if (onAction) onAction();
    }
    void StateButtonEvent_HandleMessage(const std::shared_ptr<KV2Object>&, const std::shared_ptr<KV2Message>& m) override {
        events.push_back("HandleMessage " + m->category);
        // A result the view itself would not choose, so the message test can see that the view
        // keeps the handler's result instead of overwriting it.
        m->result = Korvel2Engine::ReturnedToSender;
    }
    using KV2StateButtonView::ArrangeSpots;
    // Writes the protected style field directly, which lets the painting test try style 2, a value
    // neither setup method sets.
    void setStyle(int32_t style) { mStateStyle = style; }
};

// Keeps the part name and parameters of the last draw request and answers true, so painting
// succeeds once this theme is installed.
class ParamsTheme : public KV2Theme {
public:
    std::string part;
    KV2ThemeParams params;
    bool Event_PerformDrawPart(const std::shared_ptr<KV2Graphics>&, const std::string& p, int32_t,
                               const KV2ThemeParams& given) override {
        part = p;
        params = given;
        return true;
    }
};

// The default of -1 only comes back if the "int" property is missing, so any 0 or 1 is a real
// button value.
int32_t valueOf(const std::shared_ptr<KV2StateButtonView>& button) {
    return KorvelStandardProperties::KV2ObjectGetProperty(button, "int", -1).IntegerValue();
}

class StateButtonTest : public ::testing::Test {
protected:
    StateButtonTest() : host(std::make_shared<ViewHost>()) {}
    void TearDown() override { Korvel2Theme::KV2Theme_ChangeTheme(nullptr); }

    // Setup runs first because it sizes the view and places its spots. The initial value is set
    // through the "bool" property, which sends no family notice, so several buttons of one family
    // can start on.
    std::shared_ptr<StateButton> make(bool radio, int32_t family, bool on) {
        auto button = KV2MakeView<StateButton>();
        if (radio) button->setupRadioButton("Choice");
        else button->setupCheckbox("Option");
        button->family = family;
        // placed counts up, so the first button sits at y 0, the second at 30 and the third at 60.
        // Distinct bounds let a test match an invalidated rect to one button.
        button->move(0, 30 * placed++, false);  // each at its own place in the host
        button->DoPropertySet(std::make_shared<Dictionary>(Dictionary{{"bool", on}}));
        button->attach(host, false, true);
        return button;
    }
    // A press and release on the button's box.
    static void click(const std::shared_ptr<KV2StateButtonView>& button) {
        // Presses 2 pixels inside the top-left corner of the box spot. A failing ASSERT here ends
        // only this helper, not the calling test.
        auto box = button->FindHotSpotWithTag("picture");
        const int32_t x = box->left + 2, y = box->top + 2;
        ASSERT_TRUE(button->DoMouseDown(x, y));
        button->DoMouseUp(x, y);
    }
    // An 'actn' handler that sends the click to the host.
    static void reportToHost(const std::shared_ptr<KV2StateButtonView>& button) {
        // Once this handler is installed for 'actn', the subclass's Action override no longer runs
        // for clicks, as the last part of the first test checks. Instead, the host receives a
        // message whose 'valu' parameter holds the new value.
        auto handler = std::make_shared<KV2EventHandler>();
        handler->targetCode = KV2Codes::parn;
        handler->messageCategory = "state";
        handler->messageSelector = KV2Code("clik");
        button->EventHandlerTable->addHandler(KV2Codes::actn, handler);
    }

    KorvelEngineState state;
    std::shared_ptr<ViewHost> host;
    int placed = 0;
};

}  // namespace

TEST_F(StateButtonTest, RadioFamiliesTurnOffTheOthersOfTheirFamilyAndStyle) {
    auto first = make(true, 7, true);
    auto second = make(true, 7, false);
    auto third = make(true, 7, false);
    // Neither a radio button of family 8 nor a checkbox of family 7 should be touched by clicking
    // a radio button of family 7.
    auto otherFamily = make(true, 8, true);
    auto boxSameFamily = make(false, 7, true);
    int32_t firstAtAction = -1;
    second->onAction = [&] { firstAtAction = valueOf(first); };

    // Drops earlier attach and set-up records so that invalidated holds only what this click
    // repainted.
    host->clearRecords();
    click(second);
    EXPECT_EQ(valueOf(second), 1);
    EXPECT_EQ(valueOf(first), 0);
    EXPECT_EQ(firstAtAction, 0);  // the family turned off before the click was reported
    EXPECT_EQ(valueOf(third), 0);
    EXPECT_EQ(valueOf(otherFamily), 1);
    EXPECT_EQ(valueOf(boxSameFamily), 1);  // another style
    EXPECT_EQ(second->events, std::vector<std::string>{"Action"});
    bool firstRefreshed = false;
    // A button that was turned off by its family must repaint its whole bounds.
    for (const auto& r : host->invalidated) firstRefreshed |= r->equal(first->bounds(0));
    EXPECT_TRUE(firstRefreshed);

    // A radio button that is on: a click changes and reports nothing.
    reportToHost(second);
    host->clearRecords();
    second->events.clear();
    click(second);
    EXPECT_EQ(valueOf(second), 1);
    EXPECT_TRUE(second->events.empty());
    EXPECT_TRUE(host->received.empty());

    // With its handler, the click of a button that is off goes to the handler with the value.
    reportToHost(first);
    click(first);
    ASSERT_EQ(host->received.size(), 1u);
    EXPECT_EQ(host->received[0]->params->Value(KV2Codes::valu).IntegerValue(), 1);
    EXPECT_TRUE(first->events.empty());
    // Turning first on through its handler still turns second off.
    EXPECT_EQ(valueOf(second), 0);
}

TEST_F(StateButtonTest, CheckBoxesToggleAndSoloCheckBoxesFormTheirOwnFamilies) {
    auto box = make(false, 0, false);
    // Two clicks toggle 0 to 1 and back to 0, and each one is reported with the new value.
    reportToHost(box);
    click(box);
    click(box);
    ASSERT_EQ(host->received.size(), 2u);
    EXPECT_EQ(host->received[0]->params->Value(KV2Codes::valu).IntegerValue(), 1);
    EXPECT_EQ(host->received[1]->params->Value(KV2Codes::valu).IntegerValue(), 0);

    auto radio = make(true, 7, true);
    auto otherBox = make(false, 7, true);
    // A solo checkbox in family 7 turns off the other checkbox of family 7 but leaves the radio
    // button of that family on.
    auto solo = make(false, 7, false);
    solo->soloStyle = true;
    click(solo);
    EXPECT_EQ(valueOf(solo), 1);
    EXPECT_EQ(valueOf(radio), 1);
    EXPECT_EQ(valueOf(otherBox), 0);
    // Turning the solo box off is announced too, but turns nobody off.
    otherBox->DoPropertySet(std::make_shared<Dictionary>(Dictionary{{"bool", true}}));
    click(solo);
    EXPECT_EQ(valueOf(solo), 0);
    EXPECT_EQ(valueOf(otherBox), 1);

    // Families are process-wide: buttons whose family was never set share family 0.
    auto a = make(true, 0, true);
    auto b = make(true, 0, false);
    // b moves to a second host, yet clicking it still turns off a, which shares family 0.
    b->attach(std::make_shared<ViewHost>(), false, true);  // in another host
    click(b);
    EXPECT_EQ(valueOf(a), 0);
}

TEST_F(StateButtonTest, SetUpSizesTheViewAndPlacesTheSpots) {
    auto button = KV2MakeView<StateButton>();
    // A fresh view has style 0 and already owns two hot spots, the box and the label.
    EXPECT_EQ(button->stateStyle(), 0);
    ASSERT_EQ(button->HotSpot->size(), 2u);
    button->setupCheckbox("Save");
    auto measured = std::make_shared<KV2Rect>();
    Korvel2Engine::KV2AutoSizeRectForString("Save", measured, nullptr);
    // The view is as tall as the larger of the 13-pixel box and the text. Its width is the box,
    // the text and a 4-pixel gap, so the label starts at x 17.
    const int32_t height = std::max(13, measured->height);
    EXPECT_EQ(button->width(), 13 + measured->width + 4);
    EXPECT_EQ(button->height(), height);
    auto picture = button->FindHotSpotWithTag("picture");
    auto text = button->FindHotSpotWithTag("label");
    EXPECT_EQ(picture->description(), "0," + std::to_string(platform::ToInt32(height / 2.0 - 6.5)) + ",13,13");
    EXPECT_EQ(text->left, 17);
    EXPECT_EQ(text->top, platform::ToInt32(height / 2.0 - measured->height / 2.0));
    EXPECT_EQ(text->width, measured->width);

    button->resize(100, 41, false);  // laid out again on resize
    EXPECT_EQ(picture->top, 14);     // 41 / 2 - 13 / 2

    // Switching to a radio button sets style 1, makes it solo and turns off wrapValue.
    button->setupRadioButton("Go");
    EXPECT_EQ(button->stateStyle(), 1);
    EXPECT_TRUE(button->soloStyle);
    EXPECT_FALSE(button->wrapValue);

    // Removing the label spot leaves ArrangeSpots nothing to place.
    button->HotSpot->pop_back();
    EXPECT_THROW(button->ArrangeSpots(), platform::NilObjectException);  // no label spot
    // An untagged KV2Rect in the label's slot fails the type check, and a null one fails as nil.
    button->HotSpot->push_back(std::make_shared<KV2Rect>());
    EXPECT_THROW(button->setupCheckbox("x"), platform::TypeMismatchException);
    button->HotSpot->back() = nullptr;
    EXPECT_THROW(button->setupCheckbox("x"), platform::NilObjectException);
}

TEST_F(StateButtonTest, MessagesOfTheStateButtonCategoryAreAlwaysHandled) {
    auto button = make(true, 3, true);
    auto other = make(true, 3, true);
    auto notice = std::make_shared<KV2Message>();
    notice->category = "_kv2_statebutton";
    notice->selector = KV2Code("what");
    // A notice in the state button category from a button of the same family is marked Handled
    // even with an unknown selector, and it neither changes this button nor reaches the host.
    button->KV2Object_Action(other, notice);
    EXPECT_EQ(notice->result, Korvel2Engine::Handled);
    EXPECT_EQ(valueOf(button), 1);
    EXPECT_TRUE(host->received.empty());

    auto elsewhere = std::make_shared<KV2Message>();
    elsewhere->category = "misc";
    elsewhere->selector = KV2Code("ping");
    // A message of any other category goes to the HandleMessage event.
    button->KV2Object_Action(nullptr, elsewhere);
    EXPECT_EQ(button->events, std::vector<std::string>{"HandleMessage misc"});
    EXPECT_EQ(elsewhere->result, Korvel2Engine::ReturnedToSender);  // the handler's result stays
    EXPECT_TRUE(host->received.empty());

    // Released buttons hear no more notifications.
    button->release();
    Korvel2Engine::KV2DefaultNotificationCenter()->postNotification(other, KV2Codes::schg, "_kv2_statebutton",
                                                                    nullptr);
    EXPECT_EQ(valueOf(button), 1);
}

TEST_F(StateButtonTest, PropertiesBoolAndInt) {
    auto radio = make(true, 4, false);
    auto sibling = make(true, 4, true);
    // Setting "bool" true stores 1 and, unlike a click, turns off no sibling.
    EXPECT_TRUE(radio->DoPropertySet(std::make_shared<Dictionary>(Dictionary{{"bool", true}})));
    EXPECT_EQ(valueOf(radio), 1);
    EXPECT_EQ(valueOf(sibling), 1);  // no family notice
    // The integer key 7 beside "int" does not make the call fail.
    EXPECT_TRUE(radio->DoPropertySet(std::make_shared<Dictionary>(Dictionary{{"int", 5}, {7, 1}})));
    EXPECT_EQ(valueOf(radio), 5);    // unchecked against the range
    // Any nonzero value reads back as true through "bool".
    EXPECT_TRUE(KorvelStandardProperties::KV2ObjectGetProperty(radio, "bool", false).BooleanValue());
    // The unknown key "x" makes the call answer false, and the "bool" after it is not applied, so
    // the value stays 2.
    EXPECT_FALSE(radio->DoPropertySet(std::make_shared<Dictionary>(Dictionary{{"int", 2}, {"x", 1}, {"bool", false}})));
    EXPECT_EQ(valueOf(radio), 2);    // keys before the unknown one are applied

    auto results = std::make_shared<Dictionary>();
    // An unknown name makes the read answer false, but the known names are still filled in.
    EXPECT_FALSE(radio->DoPropertyGet({"int", "other"}, results));
    EXPECT_EQ(results->Count(), 1);
    EXPECT_EQ(results->Value("int").IntegerValue(), 2);
    // The check accepts the integer entry 3 but rejects "text".
    EXPECT_TRUE(radio->DoPropertyCheck({"bool", "int", 3}));
    EXPECT_FALSE(radio->DoPropertyCheck({"bool", "text"}));
}

TEST_F(StateButtonTest, PaintingAsksForTheStylesPart) {
    auto button = make(true, 0, true);
    ViewCanvas canvas(80, 20);
    // With no theme installed, painting throws.
    EXPECT_THROW(canvas.paint(button), platform::NilObjectException);
    auto theme = std::make_shared<ParamsTheme>();
    Korvel2Theme::KV2Theme_ChangeTheme(theme);
    EXPECT_TRUE(canvas.paint(button));
    EXPECT_EQ(theme->part, "radio_button");
    // The draw request carries 7 parameters: index 1 is a dictionary keyed by the view's first hot
    // spot, index 2 is the label, and index 3 is the value.
    ASSERT_EQ(theme->params->size(), 7u);
    auto spots = (*theme->params)[1].ObjectValue<Dictionary>();
    ASSERT_TRUE(spots);
    EXPECT_EQ(spots->Key(0).ObjectValue<KV2Rect>(), (*button->HotSpot)[0]);
    EXPECT_EQ((*theme->params)[2].StringValue(), "Choice");
    EXPECT_EQ((*theme->params)[3].IntegerValue(), 1);
    EXPECT_EQ((*theme->params)[4].IntegerValue(), 1);

    auto plain = make(false, 0, false);
    plain->setupCheckbox("Box");
    canvas.paint(plain);
    EXPECT_EQ(theme->part, "checkbox");

    theme->part.clear();
    plain->setStyle(2);  // neither box nor circle: no part, and false
    EXPECT_FALSE(plain->Event_PaintRect(canvas.graphics, plain->frame()));
    EXPECT_EQ(theme->part, "");
}
