#pragma once
// The base of every control: a named Qt widget placed in a window's content
// area at window coordinates.
//
// Events: each control event is a virtual Event_<Name> method whose default
// calls the matching handler member (an empty handler does nothing and a
// Boolean event answers false). A window installs its Control_Event methods
// on the handler members; a program subclass of a control may override the
// virtual instead. Both run through platform::Dispatch when Qt raises them.
//
// Writing a control class (in platform/): construct the base with the Qt
// widget (the control owns it), connect the widget's signals with Context()
// as the receiver (the connections end with the control) and raise events
// with platform::Dispatch. Key, focus and mouse events of the widget arrive
// in the base; call WatchEvents for inner widgets that receive them instead
// (a combo box's line edit, a list's viewport). Override WidgetEvent to
// see other Qt events of watched objects.
#include <functional>
#include <memory>
#include <string>

class QWidget;
class QObject;
class QEvent;

namespace platform {

class Window;

class Control : public std::enable_shared_from_this<Control> {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return mName; }
    void Name(const std::string& name) { mName = name; }
    // The window the control was added to, or nullptr.
    platform::Window* Window() const { return mWindow; }

    // Position and size in the window's content area.
    int Left() const;
    void Left(int x);
    int Top() const;
    void Top(int y);
    int Width() const;
    void Width(int w);
    int Height() const;
    void Height(int h);
    void SetBounds(int left, int top, int width, int height);

    bool Enabled() const;
    void Enabled(bool on);
    bool Visible() const;
    void Visible(bool on);
    const std::string& HelpTag() const { return mHelpTag; }
    void HelpTag(const std::string& text);

    // Whether the control takes the keyboard focus (on click or tab).
    bool AcceptFocus() const;
    void AcceptFocus(bool on);
    void SetFocus();
    bool HasFocus() const;

    // Locks: which edges keep their distance to the window's content edges
    // when a resizable window is resized. Left and top are locked by default;
    // a control locked left and right (or top and bottom) stretches.
    bool LockLeft() const { return mLockLeft; }
    void LockLeft(bool on) { mLockLeft = on; }
    bool LockTop() const { return mLockTop; }
    void LockTop(bool on) { mLockTop = on; }
    bool LockRight() const { return mLockRight; }
    void LockRight(bool on) { mLockRight = on; }
    bool LockBottom() const { return mLockBottom; }
    void LockBottom(bool on) { mLockBottom = on; }

    // Handlers, installed by the owning window.
    std::function<void()> Open;
    std::function<bool(const std::string& key)> KeyDown;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;
    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseDrag;
    std::function<void(int x, int y)> MouseUp;

    // Events. Open is raised by the window once its controls exist.
    // KeyDown gets the key as text (see Window::Event_KeyDown for the codes)
    // and answers true when it consumed the key. MouseDown (control
    // coordinates) answers true to take the press: the control then gets
    // MouseDrag and MouseUp, and its widget does not see the press.
    virtual void Event_Open();
    virtual bool Event_KeyDown(const std::string& key);
    virtual void Event_GotFocus();
    virtual void Event_LostFocus();
    virtual bool Event_MouseDown(int x, int y);
    virtual void Event_MouseDrag(int x, int y);
    virtual void Event_MouseUp(int x, int y);

    // Framework use: the control's Qt widget and placing it in a window.
    QWidget* Widget() const;
    void AttachTo(platform::Window* window);
    // Framework use: the control's window is being destroyed. The handlers
    // belong to that window, so from here on Qt raises no event of the
    // control (a focused field losing its focus as the window goes runs no
    // LostFocus); the widget leaves the window. The control stays readable.
    void Detach();

    // Framework use: key text of a Qt key event ("" for a bare modifier).
    static std::string KeyText(const QEvent* keyEvent);

protected:
    explicit Control(QWidget* widget);

    // Connection context whose lifetime is the control's.
    QObject* Context() const;
    void WatchEvents(QObject* object);
    // Sees every event of the watched objects before the base handles it;
    // answer true to stop the event.
    virtual bool WidgetEvent(QObject* watched, QEvent* event);

private:
    struct Impl;
    friend struct Impl;
    std::unique_ptr<Impl> mImpl;
    std::string mName;
    std::string mHelpTag;
    platform::Window* mWindow = nullptr;
    bool mLockLeft = true, mLockTop = true, mLockRight = false, mLockBottom = false;
};

}  // namespace platform
