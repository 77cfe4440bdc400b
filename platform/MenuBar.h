#pragma once
// A menu bar: a MenuItem whose children are the menus. The application
// holds one (Application::MenuBar) and a window shows one above its content
// (Window::MenuBar); they may be the same object. See MenuItem.h for
// names, captions, shortcuts, enabling and how commands are routed.
#include <memory>

#include "platform/MenuItem.h"

namespace platform {

class Window;

class MenuBar : public MenuItem {
public:
    MenuBar();
    ~MenuBar() override;

    // Runs the enabling pass for this bar with `front` as the front window
    // (Application::FrontWindow() when nullptr). Done by the framework before
    // a menu opens and before a shortcut fires; tests call it to see the
    // state a user would see.
    void UpdateEnabling(Window* front = nullptr);

    // Framework use: runs the command of `item` with `front` as the front
    // window; enabling is not re-run. Answers whether anything served it.
    static bool RunCommand(MenuItem& item, Window* front);
};

}  // namespace platform
