#pragma once
// A control that the program draws itself. Its own drawing context
// (Graphics()) can be drawn on at any time, inside or outside a Paint event:
// it draws into a backing image that the widget shows, held at the screen's
// device pixel ratio. A backdrop picture, when set, shows under the drawing.
//
// Events: Paint (raised before each repaint, with the canvas's own context;
// the canvas repaints when its window becomes active or inactive),
// the mouse press, drag and release of Control (MouseDown answers true to
// take the press; a right-button press arrives the same way, with
// IsContextualClick() true), MouseMove without a button, MouseEnter,
// MouseExit, and Close when its window closes.
#include <functional>
#include <memory>

#include "platform/Control.h"

namespace platform {

class Graphics;
class Picture;

// Whether the mouse press being delivered is a contextual click (the right
// button).
bool IsContextualClick();

class Canvas : public Control {
public:
    Canvas();
    ~Canvas() override;

    // The canvas's own drawing context; the same object until the canvas
    // changes size. Drawing on it shows at the next repaint.
    std::shared_ptr<platform::Graphics> Graphics();

    std::shared_ptr<Picture> Backdrop() const { return mBackdrop; }
    void Backdrop(const std::shared_ptr<Picture>& picture);
    // Fills with the window's background before drawing (default on).
    bool EraseBackground() const { return mEraseBackground; }
    void EraseBackground(bool on);

    // Whether the canvas's window is the active window.
    bool Active() const;

    // Repaints now (Invalidate: at the next turn of the event loop).
    void Refresh();
    void Invalidate();

    // What the canvas shows now, rendered as on screen (tests, snapshots):
    // on a dense screen a picture of the screen's scale (rounded up to a
    // whole number), holding every device pixel.
    std::shared_ptr<Picture> Snapshot();

    // Handlers, installed by the owning window.
    std::function<void(platform::Graphics& g)> Paint;
    std::function<void(int x, int y)> MouseMove;
    std::function<void()> MouseEnter;
    std::function<void()> MouseExit;
    std::function<void()> Close;

    virtual void Event_Paint(platform::Graphics& g);
    virtual void Event_MouseMove(int x, int y);
    virtual void Event_MouseEnter();
    virtual void Event_MouseExit();
    // Raised once, when the canvas's window closes.
    virtual void Event_Close();

protected:
    bool WidgetEvent(QObject* watched, QEvent* event) override;

public:
    struct Impl;  // private to platform/

private:
    std::unique_ptr<Impl> mImpl;
    std::shared_ptr<Picture> mBackdrop;
    bool mEraseBackground = true;
};

}  // namespace platform
