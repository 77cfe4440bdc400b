/*
 * Checks that PopUp on a menu built by menuOf returns the item chosen, or nullptr, without
 * changing the items. MenuItemSeam stands in for the person: it either moves down a count of keys
 * or calls an answer function that gets the menu and the place.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/MenuItem.h"
#include "platform/testing/MenuItemSeam.h"

using platform::MenuItem;
using platform::MenuItemSeam;

namespace {

// Builds a root menu with one child per text, in order, so Item(i) is the item made from texts[i].
std::shared_ptr<MenuItem> menuOf(const std::vector<std::string>& texts) {
    auto menu = std::make_shared<MenuItem>();
    for (const auto& text : texts) menu->Append(std::make_shared<MenuItem>(text));
    return menu;
}

}  // namespace

TEST(MenuPopUp, TheRealMenuAnswersTheChosenItemOrNil) {
    auto menu = menuOf({"Car", "-", "Van", "Bike"});
    menu->Item(2)->Checked(true);
    MenuItemSeam::SetNextPopUpKeys(2);  // the separator is passed over: Car, Van, Bike
    // Two keys from Car reach Bike, which is Item(3), because the separator still takes index 1.
    EXPECT_EQ(menu->PopUp(40, 40), menu->Item(3));
    MenuItemSeam::SetNextPopUpKeys(0);
    EXPECT_EQ(menu->PopUp(40, 40), menu->Item(0));
    // A negative key count makes PopUp answer nullptr.
    MenuItemSeam::SetNextPopUpKeys(-1);
    EXPECT_EQ(menu->PopUp(40, 40), nullptr);
    EXPECT_TRUE(menu->Item(2)->Checked());  // the items are left as they were
}

TEST(MenuPopUp, TheAnswerSeamSeesTheMenuAndThePlace) {
    auto menu = menuOf({"One", "Two"});
    int seenX = 0, seenY = 0, seenCount = 0;
    // The answer function gets the menu being shown and the coordinates given to PopUp, and
    // whatever it returns is PopUp's result.
    MenuItemSeam::SetNextPopUpAnswer([&](MenuItem& shown, int x, int y) {
        seenX = x;
        seenY = y;
        seenCount = shown.Count();
        return shown.Item(1);
    });
    EXPECT_EQ(menu->PopUp(7, 9), menu->Item(1));
    EXPECT_EQ(seenCount, 2);
    EXPECT_EQ(seenX, 7);
    EXPECT_EQ(seenY, 9);
}
