#pragma once
// A top-level window or sheet (a real Qt window).
//
// Creation is two-phase so that set-up reaches the derived class:
//     auto w = platform::Window::make<MyWindow>(args...);
// make constructs the object, then runs Layout() (design properties:
// title, size, frame, menu bar), CreateControls() (each control: create,
// AddControl with its name, set its properties, then install its handlers),
// raises every control's Open event in creation order, then the window's
// Event_Open, and shows the window when Visible() is on (the default). A
// sheet that is shown later with ShowModalWithin sets Visible(false) in
// its Layout. A window that its creator fills right after make sets
// ShowWhenIdle(true) in its Layout: it then appears once control returns
// to the event loop, with what its creator put in it.
//
// Control events are handled by methods of the window named
// Control_Event; the window installs them on the control's handler members
// after the control's properties are set, so setting up a form runs no
// handler:
//     TripList->DoubleClick = [this] { TripList_DoubleClick(); };
//
// Menu commands are bound by menu item name with AddMenuHandler; a command
// goes to the front window's handler first, then to the application's.
//
// ShowModalWithin(parent) shows the window as a sheet that blocks the
// parent (window-modal) and returns when the sheet closes; the caller is
// blocked in a nested event loop meanwhile. A hook may watch and drive such
// a sheet (platform/DialogHooks.h).
//
// An open window is held by the framework's window list; after Close the
// list lets it go (later, never while its own handler runs), so the window
// lives on while the program holds a reference, with its controls readable.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace platform {

class Control;
class MenuBar;

class Window : public std::enable_shared_from_this<Window> {
public:
    template <class T, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        auto window = std::make_shared<T>(std::forward<Args>(args)...);
        window->Construct();
        return window;
    }

    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Design properties. Width and Height are the content area's size (the
    // menu bar, when shown, is outside it). Frame kinds: 0 document window,
    // 1 movable modal, 2 modal dialog, 3 floating, 8 sheet.
    std::string Title() const;
    void Title(const std::string& title);
    int Left() const;
    void Left(int x);
    int Top() const;
    void Top(int y);
    int Width() const;
    void Width(int w);
    int Height() const;
    void Height(int h);
    void Size(int width, int height);
    int MinWidth() const { return mMinWidth; }
    int MinHeight() const { return mMinHeight; }
    int MaxWidth() const { return mMaxWidth; }
    int MaxHeight() const { return mMaxHeight; }
    void MinSize(int width, int height);
    void MaxSize(int width, int height);
    bool Resizable() const { return mResizable; }
    void Resizable(bool on);
    int Frame() const { return mFrame; }
    void Frame(int kind);
    bool CloseButton() const { return mCloseButton; }
    void CloseButton(bool on);
    bool MinimizeButton() const { return mMinimizeButton; }
    void MinimizeButton(bool on);
    bool MaximizeButton() const { return mMaximizeButton; }
    void MaximizeButton(bool on);
    bool HasBackColor() const { return mHasBackColor; }
    void HasBackColor(bool on);
    uint32_t BackColor() const { return mBackColor; }  // 0xRRGGBB
    void BackColor(uint32_t rgb);
    // Where the window appears when it is first shown: 0 where the desktop
    // puts it (the default), 2 centred on the main screen.
    int Placement() const { return mPlacement; }
    void Placement(int code) { mPlacement = code; }
    // Shown at creation (true by default); afterwards whether it is shown.
    bool Visible() const;
    void Visible(bool on);
    // A window shown at creation appears during make, and its first frame
    // is painted only once control returns to the event loop. With this on,
    // it appears then, not before: what its creator does right after make
    // (such as filling a long list) is in its first frame, and no blank
    // window stands on the screen meanwhile. Until it appears it counts as
    // shown (Visible, the front window); Show, or a sheet shown within it,
    // makes it appear at once, and Hide or Close cancels it. Off by default.
    bool ShowWhenIdle() const { return mShowWhenIdle; }
    void ShowWhenIdle(bool on) { mShowWhenIdle = on; }

    // The window's menu bar (shown above the content area), or nullptr.
    std::shared_ptr<platform::MenuBar> MenuBar() const { return mMenuBar; }
    void MenuBar(std::shared_ptr<platform::MenuBar> bar);

    // Controls. AddControl names the control (the name is unique within the
    // window) and places it in the content area.
    void AddControl(const std::shared_ptr<Control>& control, const std::string& name);
    int ControlCount() const { return static_cast<int>(mControls.size()); }
    std::shared_ptr<Control> ControlAt(int index) const;
    std::shared_ptr<Control> ControlNamed(const std::string& name) const;
    template <class T>
    std::shared_ptr<T> ControlNamed(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(ControlNamed(name));
    }

    // Keyboard focus: the focused control (nullptr for none) and removing
    // the focus from every control, so keys reach the window itself.
    std::shared_ptr<Control> Focus() const;
    void ClearFocus();

    // Showing and closing.
    // Shows the window, restored when it was minimised, in front.
    void Show();
    void Hide();
    // Minimises the window to the desktop; Show restores it.
    void Minimize();
    bool Minimized() const;
    // Asks Event_CancelClose, raises Event_Close, hides the window, takes it
    // from the window list and, with auto-quit on, quits after the last
    // window. Closing twice does nothing. A window with a sheet open on it
    // does not close: the sheet holds what the user is typing, so it beeps
    // and the sheet comes forward instead.
    void Close();
    bool IsClosed() const { return mClosed; }
    bool IsModal() const { return mModalLoop != nullptr; }
    // The window this one is shown modally within, while its modal loop
    // runs; nullptr for none (also for an application-modal window).
    Window* ModalParent() const { return mModalLoop ? mModalParent : nullptr; }
    // The sheet open on this window (the frontmost, when sheets are nested
    // on one another: the one the user must answer first), or nullptr.
    std::shared_ptr<Window> OpenSheet() const;
    // Shows a modal window where the user sees it: its parent restored
    // when minimised, the window itself whole on a screen, in front and
    // active (the keys go to it). Used when a command is refused because
    // the window waits for an answer.
    void BringModalForward();
    // Window-modal sheet over parent (application-modal without one);
    // returns when the sheet has closed. A sheet that had the keyboard
    // hands it back to its parent as it closes. When showing the sheet
    // fails, it is closed and the failure goes on to the caller; it is
    // modal no longer either way.
    void ShowModalWithin(Window* parent);
    void ShowModalWithin(const std::shared_ptr<Window>& parent) { ShowModalWithin(parent.get()); }

    // Menu handlers of this window, bound by menu item name.
    void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);
    bool HasMenuHandler(const std::string& itemName) const;
    bool HandleMenuCommand(const std::string& itemName);

    // Events. KeyDown gets the key as text: "\r" for Return, chr(3) for the
    // keypad's Enter, chr(8) backspace, chr(9) tab, chr(27) escape,
    // chr(28..31) left, right, up, down, chr(127) delete; it sees the keys
    // that no control consumed. Answer true to consume the key.
    virtual void Event_Open() {}
    virtual void Event_Close() {}
    virtual bool Event_CancelClose(bool appQuitting) {
        (void)appQuitting;
        return false;
    }
    virtual void Event_Activate() {}
    virtual void Event_Deactivate() {}
    virtual bool Event_KeyDown(const std::string& key) {
        (void)key;
        return false;
    }
    virtual void Event_EnableMenuItems() {}
    virtual void Event_Resized() {}

    // Framework use: the Qt widgets of the window.
    QWidget* QtWindow() const;
    QWidget* QtContent() const;
    // Framework use: a control's bounds changed; recomputes its lock
    // distances from the content area's edges.
    void ControlMoved(Control& control);
    // Framework use (and tests): the size limits the window system is told
    // for the whole window, menu bar included, frame excluded.
    void SystemSizeLimits(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) const;
    // Framework use: a key that reached the window.
    bool DeliverKey(const std::string& key);
    // Framework use: the window became active or inactive.
    void Activated(bool active);

protected:
    // Construction hooks run by make, in this order.
    virtual void Layout() {}
    virtual void CreateControls() {}

private:
    struct Impl;
    friend struct Impl;
    void Construct();
    void ApplyFlags();
    void ApplySize();
    void ApplyLocks();
    void FinishClose();
    // Shown at creation with ShowWhenIdle on: counts as shown now, appears
    // when control returns to the event loop.
    void ShowLater();

    std::unique_ptr<Impl> mImpl;
    std::vector<std::shared_ptr<Control>> mControls;
    std::map<std::string, std::function<bool()>> mMenuHandlers;
    std::shared_ptr<platform::MenuBar> mMenuBar;
    int mMinWidth = 64, mMinHeight = 64, mMaxWidth = 32000, mMaxHeight = 32000;
    int mWidth = 300, mHeight = 300;
    bool mResizable = true;
    int mFrame = 0;
    bool mCloseButton = true, mMinimizeButton = true, mMaximizeButton = true;
    bool mHasBackColor = false;
    uint32_t mBackColor = 0xFFFFFF;
    bool mVisibleAtCreation = true;
    bool mShowWhenIdle = false;
    bool mShowPending = false;  // shown at creation, to appear when idle
    int mPlacement = 0;
    bool mPlaced = false;
    bool mConstructed = false;
    bool mClosing = false;
    bool mClosed = false;
    void* mModalLoop = nullptr;  // the nested loop of ShowModalWithin
    Window* mModalParent = nullptr;  // its parent, while that loop runs
};

}  // namespace platform
