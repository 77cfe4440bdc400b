#pragma once
// Private to platform/: the Qt menu bar a window shows for a MenuBar.
class QWidget;

namespace platform {

class MenuBar;
class Window;

// A QMenuBar showing `bar`, owned by `parent`. Menus fill and enable their
// items each time they open.
QWidget* CreateMenuBarWidget(MenuBar& bar, QWidget* parent);

// Installs, once, the application-wide filter that turns key combinations
// into menu commands (menu enabling runs first).
void EnsureShortcutFilter();

}  // namespace platform
