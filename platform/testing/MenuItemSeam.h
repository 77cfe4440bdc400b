#pragma once
// Test-only: answers for MenuItem::PopUp. In test mode a PopUp with nothing
// set here fails the running test and answers nil.
#include <functional>
#include <memory>

#include "platform/DialogHooks.h"
#include "platform/MenuItem.h"

namespace platform {

class MenuItemSeam {
public:
    // The next PopUp shows nothing and answers what `answer` picks (nil: the
    // menu was dismissed); it sees the menu and the place.
    using PopUpAnswer = std::function<std::shared_ptr<MenuItem>(MenuItem& menu, int x, int y)>;
    static void SetNextPopUpAnswer(PopUpAnswer answer);
    // For the real menu: the next PopUp shows its QMenu and, from inside the
    // menu's own loop, types Down index + 1 times and Return (index -1:
    // Escape), as a person would.
    static void SetNextPopUpKeys(int index);
    static void Reset();

    // TestSeams::Install's use.
    static void InstallInto(DialogHooks::Hooks& hooks);
};

}  // namespace platform
