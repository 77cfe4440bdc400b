#pragma once
// Test seam: real Qt input events for headless tests, so that tests written
// in program terms need no Qt. Keys use the key text of Control::KeyDown
// ("\r" Return, chr(3) keypad Enter, chr(127) delete, ...); a shortcut
// such as "Ctrl+W" goes through Shortcut(). The event goes where the
// keyboard focus is.
#include <string>

namespace platform {

class Control;
class Window;

namespace TestInput {

// A key press and release sent to the control (to its focused inner
// widget, when it has one).
void Key(Control& control, const std::string& key);
// A key press and release sent to the window's focused widget, or to the
// window itself when nothing has the focus.
void Key(Window& window, const std::string& key);
// A shortcut like "Ctrl+W" or "Ctrl+Shift+Z" pressed in the window.
void Shortcut(Window& window, const std::string& sequence);
// A key as the keyboard delivers it through the window system, with the
// text it types ("Alt+H" types "h"): Qt's shortcuts take it first (a
// menu's access key opens that menu), else the focused widget gets it.
void SystemKey(Window& window, const std::string& sequence);
// The caption of the menu shown ("&Help", access-key marker included), ""
// when no menu is shown.
std::string ShownMenu();
// The user's click on the window's close box.
void CloseBox(Window& window);
// A left-button press and release (and optionally a double click) at a
// point in control coordinates.
void Click(Control& control, int x, int y);
void DoubleClick(Control& control, int x, int y);
void MouseDown(Control& control, int x, int y);
void MouseDrag(Control& control, int x, int y);
void MouseUp(Control& control, int x, int y);
// The mouse moved over the control with no button down.
void MouseMove(Control& control, int x, int y);
// A right-button (contextual) press and release at a point.
void ContextClick(Control& control, int x, int y);
// A middle-button press and release at a point.
void MiddleClick(Control& control, int x, int y);
// The control's own context menu opened as the menu key or a right click
// opens it (the menu takes the keyboard focus while it is shown); true when
// a menu is shown. CloseMenus closes every shown menu, as Escape does, and
// the focus goes back to where it was.
bool ContextMenu(Control& control);
void CloseMenus();

// A key (a shortcut such as "Ctrl+N", or one key: "A", "Return") and a
// left click at a point in control coordinates as the keyboard and the
// mouse give them: through the window system itself (the X server's test
// extension), so that they reach the program as a person's do, in the
// window system's order, whenever Qt reads them. Only where Qt runs on X11
// (a test on a virtual screen); false elsewhere. They return once the X
// server has made the events, without handling any.
bool DeviceKey(const std::string& sequence);
bool DeviceClick(Control& control, int x, int y);

// Whether the user can reach the window: its whole frame lies within the
// area a screen offers windows.
bool WithinScreen(const Window& window);
// On a real window system, waits until the window system has answered all
// that Qt asked of it so far (a round trip), handling nothing: what it sent
// meanwhile (a window's first drawing asked for, as it is shown) has reached
// Qt, to be handled where the program handles the window system's events.
// Offscreen there is nothing to wait for.
void SyncWindowSystem();

// Whether the window lies in front at its middle, as the window system
// stacks the windows (asked of it on a real window system).
bool InFront(const Window& window);
// Whether the window has the keyboard: it is the active window, where the
// window system sends what the user types.
bool HasKeyboard(const Window& window);
// Where Qt runs on a real window system (a test on a virtual screen): lets
// it settle, so that what it has told the program, about the keyboard
// focus above all, has arrived and been handled. A window that loses the
// keyboard learns it only after a grace that Qt gives the window system to
// hand the keyboard on; that grace (under half a second) runs out here.
// Offscreen there is nothing to wait for.
void SettleWindowSystem();

}  // namespace TestInput
}  // namespace platform
