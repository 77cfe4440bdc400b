/*
 * Drives KV2PopupMenuView through a ViewHost and the pop-up seam. answer installs a callback that
 * records the menu as shown and returns the child to choose, or null when the menu is dismissed.
 * Popup logs each delivered Action together with the view's Text at that moment, so the order of
 * assignment and delivery can be checked. Each press is preceded by a call to answer. The cases
 * cover the item list, ActionMenu, mact handler routing, properties, auto-sizing, theme painting
 * and the need for a host.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/KorvelFakes.h"
#include "korvel/core/KV2EventHandler.h"
#include "korvel/core/KV2EventHandlerTable.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2MenuInfo.h"
#include "korvel/views/KV2DefaultTheme.h"
#include "korvel/views/KV2PopupMenuView.h"
#include "korvel/views/Korvel2Theme.h"
#include "korvel/views/ViewHost.h"
#include "platform/Exceptions.h"
#include "platform/MenuItem.h"
#include "platform/testing/MenuItemSeam.h"

using platform::MenuItem;
using platform::MenuItemSeam;

namespace {

class Popup : public KV2PopupMenuView {
public:
    std::vector<std::string> actions;  // chosen text, and Text at that moment
    void PopupEvent_Action(const std::shared_ptr<MenuItem>& item) override {
        actions.push_back(item->Text() + " / " + Text);
    }
};

// What the menu looked like when it popped up.
struct Shown {
    std::vector<std::string> items;  // text, with "*" when checked
    int x = 0, y = 0;
    bool down = false, within = false;
};

// Records the part name and parameters of the last draw request and returns true to report it as
// drawn.
class ParamsTheme : public KV2Theme {
public:
    KV2ThemeParams params;
    std::string part;
    bool Event_PerformDrawPart(const std::shared_ptr<KV2Graphics>&, const std::string& p, int32_t,
                               const KV2ThemeParams& given) override {
        part = p;
        params = given;
        return true;
    }
};

class PopupMenuTest : public ::testing::Test {
protected:
    // The view sits at (10, 20) with a size of 120 by 22. It is attached to the host before each
    // test body runs.
    PopupMenuTest() : host(std::make_shared<ViewHost>()), popup(KV2MakeView<Popup>()) {
        popup->move(10, 20, false);
        popup->resize(120, 22, false);
        popup->attach(host, false, true);
    }
    // The theme is set back to null so that a theme installed by one test does not reach the next.
    void TearDown() override { Korvel2Theme::KV2Theme_ChangeTheme(nullptr); }

    // The next pop-up records what it shows and answers the child at index (-1: dismissed).
    void answer(int index) {
        // The callback reads DownFrame and MouseWithin while the menu is up, capturing the pressed
        // look during the pop-up rather than after it.
        MenuItemSeam::SetNextPopUpAnswer([this, index](MenuItem& menu, int x, int y) -> std::shared_ptr<MenuItem> {
            shown = Shown{};
            for (int i = 0; i < menu.Count(); ++i)
                shown.items.push_back(menu.Item(i)->Text() + (menu.Item(i)->Checked() ? "*" : ""));
            shown.x = x;
            shown.y = y;
            shown.down = popup->DownFrame;
            shown.within = popup->MouseWithin;
            return index < 0 ? nullptr : menu.Item(index);
        });
    }
    // Registers a handler for mact aimed at targetCode with selector "pick". Whether the choice
    // reaches the host or falls back to Action depends on whether that target is found.
    void handlerTo(int32_t targetCode) {
        auto handler = std::make_shared<KV2EventHandler>();
        handler->targetCode = targetCode;
        handler->targetName = "nobody";
        handler->messageCategory = "popup";
        handler->messageSelector = KV2Code("pick");
        popup->EventHandlerTable->addHandler(KV2Codes::mact, handler);
    }

    // Members are built in declaration order, so the engine state exists before the view is made
    // in the initializer list.
    KorvelEngineState state;
    std::shared_ptr<ViewHost> host;
    std::shared_ptr<Popup> popup;
    Shown shown;
};

}  // namespace

TEST_F(PopupMenuTest, TheItemListMenuMarksTheCurrentValueAndDeliversChanges) {
    // Duplicate rows are kept. Both "Van" rows show checked because the check follows the current
    // Text.
    for (const char* text : {"Car", "Van", "Bike", "Van"}) popup->AddRow(text, 42);
    EXPECT_EQ(popup->Items(), (std::vector<std::string>{"Car", "Van", "Bike", "Van"}));
    popup->Text = "Van";

    answer(2);
    EXPECT_TRUE(popup->DoMouseDown(5, 5));
    EXPECT_EQ(shown.items, (std::vector<std::string>{"Car", "Van*", "Bike", "Van*"}));
    EXPECT_EQ(shown.x, 110);  // the host's outer place plus the view's
    EXPECT_EQ(shown.y, 220);
    EXPECT_TRUE(shown.down);
    EXPECT_TRUE(shown.within);
    EXPECT_EQ(popup->Text, "Bike");
    EXPECT_EQ(popup->actions, std::vector<std::string>{"Bike / Bike"});  // Text set before delivery
    EXPECT_FALSE(popup->DownFrame);
    EXPECT_FALSE(popup->MouseWithin);
    EXPECT_EQ(host->invalidated.size(), 2u);  // pressed look on, then off

    answer(2);
    // A press at x 500 lies outside the 120-wide view, so MouseWithin is false while the menu is
    // up. Choosing "Bike", which is already the Text, delivers nothing.
    popup->DoMouseDown(500, 5);  // the current item again: nothing delivered
    EXPECT_FALSE(shown.within);
    EXPECT_EQ(popup->actions.size(), 1u);

    answer(-1);
    popup->DoMouseDown(5, 5);  // dismissed
    EXPECT_EQ(popup->Text, "Bike");
    EXPECT_EQ(popup->actions.size(), 1u);
    EXPECT_FALSE(popup->DownFrame);

    // A view with no rows still pops up, with an empty menu.
    auto empty = KV2MakeView<Popup>();
    empty->attach(host, false, true);
    answer(-1);
    empty->DoMouseDown(0, 0);
    EXPECT_TRUE(shown.items.empty());
}

TEST_F(PopupMenuTest, AnActionMenuDeliversEveryChoice) {
    // Once ActionMenu is set, it is shown instead of the rows. Every choice is delivered, even a
    // repeated one, and Text stays "Keep".
    popup->AddRow("Unused", 0);
    popup->Text = "Keep";
    popup->ActionMenu = std::make_shared<MenuItem>();
    for (const char* text : {"Open", "Close"}) popup->ActionMenu->Append(std::make_shared<MenuItem>(text));
    answer(1);
    popup->DoMouseDown(5, 5);
    answer(1);
    popup->DoMouseDown(5, 5);
    EXPECT_EQ(shown.items, (std::vector<std::string>{"Open", "Close"}));
    EXPECT_EQ(popup->actions, (std::vector<std::string>{"Close / Keep", "Close / Keep"}));
    EXPECT_EQ(popup->Text, "Keep");
}

TEST_F(PopupMenuTest, AFoundMactHandlerTakesTheChoice) {
    popup->ActionMenu = std::make_shared<MenuItem>();
    auto item = std::make_shared<MenuItem>("Export");
    // The tag travels with the choice into the KV2MenuInfo sent to the host.
    item->Tag = 9;
    popup->ActionMenu->Append(item);

    handlerTo(KV2Codes::inpt);  // its target is not found: Action after all
    answer(0);
    popup->DoMouseDown(5, 5);
    EXPECT_EQ(popup->actions.size(), 1u);

    // With the handler aimed at the parent, the choice becomes a message to the host and Action is
    // not called.
    handlerTo(KV2Codes::parn);
    answer(0);
    popup->DoMouseDown(5, 5);
    EXPECT_EQ(popup->actions.size(), 1u);
    ASSERT_EQ(host->received.size(), 1u);
    auto info = host->received[0]->params->Value("menu").ObjectValue<KV2MenuInfo>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Text, "Export");
    EXPECT_EQ(info->Tag.IntegerValue(), 9);
}

TEST_F(PopupMenuTest, TextPropertySizingPaintingAndFailures) {
    popup->Text = "Van";
    struct Case {
        KV2PropertyKeys keys;
        bool has;
    };
    const std::vector<Case> cases = {
        {{"text"}, true}, {{"text", "colour"}, false}, {{5}, true}, {{}, true}};
    for (const auto& c : cases) EXPECT_EQ(popup->Event_PropertyCheck(c.keys), c.has) << c.keys.size();
    auto reply = std::make_shared<platform::Dictionary>();
    // An unknown key still lets the get succeed; the reply holds only "text".
    EXPECT_TRUE(popup->DoPropertyGet({"text", "colour"}, reply));
    EXPECT_EQ(reply->Count(), 1);
    EXPECT_EQ(reply->Value("text").StringValue(), "Van");
    // Setting text through properties returns false and leaves Text unchanged.
    EXPECT_FALSE(popup->DoPropertySet(std::make_shared<platform::Dictionary>(platform::Dictionary{{"text", "x"}})));
    EXPECT_EQ(popup->Text, "Van");

    KV2Graphics measure;
    auto sized = KV2MakeView<Popup>();
    sized->AutoSizeForText();
    // The height is never below 22.
    EXPECT_EQ(sized->width(), KV2DefaultTheme::PopupTextInsets);  // no items: the text insets only
    EXPECT_EQ(sized->height(), std::max(measure.TextHeight(), 22));
    sized->AddRow("Short", 0);
    sized->AddRow("A much longer entry", 0);
    sized->AutoSizeForText();
    const int32_t withoutCaption = sized->width();
    // The width covers at least the widest row plus the text insets.
    EXPECT_GT(withoutCaption, measure.StringWidth("A much longer entry") + KV2DefaultTheme::PopupTextInsets - 1);
    sized->Caption = "Vehicle:";
    sized->AutoSizeForText();
    // The caption adds exactly its own string width.
    EXPECT_EQ(sized->width(), withoutCaption + measure.StringWidth("Vehicle:"));

    auto theme = std::make_shared<ParamsTheme>();
    Korvel2Theme::KV2Theme_ChangeTheme(theme);
    ViewCanvas canvas(200, 60);
    EXPECT_TRUE(canvas.paint(popup));
    EXPECT_EQ(theme->part, "popup_menu");
    // There are three parameters: the view itself first, then a Boolean.
    ASSERT_EQ(theme->params->size(), 3u);
    EXPECT_EQ((*theme->params)[0].ObjectValue<KV2PopupMenuView>(), popup);
    EXPECT_EQ((*theme->params)[1].type(), platform::Variant::Type::Boolean);

    popup->attach(nullptr, false, true);
    // The press sets DownFrame before it throws, so the pressed look stays on.
    EXPECT_THROW(popup->DoMouseDown(5, 5), platform::NilObjectException);  // needs a host
    EXPECT_TRUE(popup->DownFrame);
}

TEST_F(PopupMenuTest, AnAutosizedPopupShowsItsWidestItemWhole) {
    Korvel2Theme::KV2Theme_ChangeTheme(std::make_shared<KV2DefaultTheme>());
    // Painted at its own size and again much wider, the text part of the
    // face must be the same pixels: a cut item would end in an ellipsis.
    const std::vector<std::vector<std::string>> lists = {
        {"Today", "Last Month", "This Year"},
        {"All", "Last Week", "Last Quarter", "Mileage of the whole year"},
        {"W"},
    };
    for (const auto& items : lists) {
        auto sized = KV2MakeView<Popup>();
        for (const auto& item : items) sized->AddRow(item, 0);
        sized->AutoSizeForText();
        std::string widest;
        KV2Graphics measure;
        for (const auto& item : items)
            if (measure.StringWidth(item) > measure.StringWidth(widest)) widest = item;
        sized->Text = widest;
        auto wide = KV2MakeView<Popup>();
        wide->resize(sized->width() + 100, sized->height(), false);
        wide->Text = widest;

        ViewCanvas own(sized->width(), sized->height());
        ViewCanvas roomy(wide->width(), wide->height());
        ASSERT_TRUE(own.paint(sized));
        ASSERT_TRUE(roomy.paint(wide));
        // The text ends one pixel past its measured width from PopupTextLeft. The arrows are taken
        // to start 7 pixels past width minus height.
        const int textEnd = KV2DefaultTheme::PopupTextLeft + measure.StringWidth(widest) + 1;
        const int arrows = sized->width() - sized->height() + 7;
        EXPECT_LE(textEnd, arrows) << widest;  // the text ends before the arrows
        int differing = 0;
        for (int y = 0; y < sized->height(); ++y)
            for (int x = 0; x < std::min(textEnd, arrows); ++x) differing += own.at(x, y) != roomy.at(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << widest;
    }
}
