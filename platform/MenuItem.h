#pragma once
// A menu item, a menu (an item with children) or a separator (text "-").
//
// Name is the binding key: windows and the application bind handlers to it
// (AddMenuHandler). Text is the caption as the user reads it, except that
// "&" marks the next letter as the access key and is not shown ("&&" shows
// one "&"). KeyboardShortcut uses the notation "Cmd+N", where Cmd means
// Ctrl on this platform ("Cmd+Shift+Z", "Cmd+,", "Cmd+?"); an empty text
// means no shortcut.
//
// Enabling: before a menu opens and before a shortcut fires, every item
// with AutoEnable on is enabled when something serves it (a handler bound
// to its name in the front window or the application, or a service of the
// framework: Quit, the text-editing items EditUndo, EditCut, EditCopy,
// EditPaste, EditClear, EditSelectAll for a focused text field, and the
// Cmd+W item, which closes the front window when no handler takes it);
// items with AutoEnable off are disabled. Then the front window's and the
// application's EnableMenuItems events run and may enable or disable any
// item. A command goes to the front window's handler first, then to the
// application's, then to the framework's service.
//
// The special kinds (AppleMenuItem, PrefsMenuItem, QuitMenuItem) stay in
// the menu they were appended to.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Variant.h"

class QAction;

namespace platform {

class Window;

class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
    enum class Kind { Normal, AppleMenu, Prefs, Quit };

    MenuItem();
    explicit MenuItem(const std::string& text);
    virtual ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    virtual Kind ItemKind() const { return Kind::Normal; }

    const std::string& Name() const { return mName; }
    void Name(const std::string& name) { mName = name; }
    const std::string& Text() const { return mText; }
    void Text(const std::string& text);
    const std::string& KeyboardShortcut() const { return mShortcut; }
    void KeyboardShortcut(const std::string& shortcut);
    bool AutoEnable() const { return mAutoEnable; }
    void AutoEnable(bool on) { mAutoEnable = on; }
    bool Enabled() const;
    void Enabled(bool on);
    void Enable() { Enabled(true); }
    void Disable() { Enabled(false); }
    bool Checked() const;
    void Checked(bool on);
    bool IsSeparator() const { return mText == "-"; }
    // The caption as the menu shows it: access-key markers taken out, and
    // nothing for a separator line.
    std::string ShownText() const;
    // A value the owner attaches to the item (nil by default).
    Variant Tag;

    // Children (for a menu bar, its menus; for a menu, its items).
    void Append(const std::shared_ptr<MenuItem>& item);
    int Count() const { return static_cast<int>(mChildren.size()); }
    std::shared_ptr<MenuItem> Item(int index) const;
    // The direct child of that name, or nullptr.
    std::shared_ptr<MenuItem> Child(const std::string& name) const;
    // The item of that name anywhere below this one (itself included).
    std::shared_ptr<MenuItem> FindItem(const std::string& name);
    MenuItem* Parent() const { return mParent; }

    // Chooses the item as the user would (a disabled item does nothing);
    // the command goes to the front window, then the application, through
    // platform::Dispatch like a real choice.
    void Invoke();

    // Shows this item's children as a pop-up menu with its top-left corner
    // at (x, y) in screen coordinates, waits until the user chooses an item
    // or dismisses the menu, and answers the chosen child or nil. Choosing
    // does not run the item's command. A hook may answer in the user's
    // place (platform/DialogHooks.h). (Defined in MenuItemPopUp.cpp.)
    std::shared_ptr<MenuItem> PopUp(int x, int y);
    // Framework use.
    QAction* Action() const;
    // The item whose shortcut is this key combination (Qt key and
    // modifiers), searched below this one; nullptr when none.
    MenuItem* FindShortcut(int key, int modifiers);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    std::string mName;
    std::string mText;
    std::string mShortcut;
    bool mAutoEnable = true;
    MenuItem* mParent = nullptr;
    std::vector<std::shared_ptr<MenuItem>> mChildren;
};

// The About item of the application menu.
class AppleMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
    Kind ItemKind() const override { return Kind::AppleMenu; }
};

// The Preferences item.
class PrefsMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
    Kind ItemKind() const override { return Kind::Prefs; }
};

// The Quit item: served by the framework (Application::Quit) unless a
// handler takes the command.
class QuitMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
    Kind ItemKind() const override { return Kind::Quit; }
};

}  // namespace platform
