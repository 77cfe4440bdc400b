#pragma once
// Korvel's lightweight view: a rectangle inside a host of views
// (KV2Surface) that draws into the host's drawing context instead of
// owning a window. It holds its geometry, visible/enabled/active state,
// pins, its event-handler table and user data; attaches to and detaches
// from a host; tells the host what to repaint and when its frame changes;
// answers Korvel's property messages and forwards every other message to
// its host.
//
// Views are made with KV2MakeView<T>(): construct, then Constructor(), so
// that Created reaches the most-derived class; the view's Destructor (and
// so Disposed) runs from the shared pointer's deleter for the same reason.
// A host holds its views; a view refers to its host weakly, so a hosted
// view never forms a reference cycle with its host. A view whose host is
// gone counts as detached. A detached view releases itself unless
// Retained is set.
//
// Events are virtual methods named Event_ and the event's name; the
// defaults do nothing and a Boolean event answers false. Mouse and drag
// coordinates are passed on as the host gives them (the view's own space).
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "korvel/core/KV2Object.h"
#include "platform/Dictionary.h"
#include "platform/Variant.h"

class KV2DragObject;
class KV2EventHandlerTable;
class KV2Graphics;
class KV2Message;
class KV2Pinning;
class KV2Point;
class KV2Rect;
class KV2Surface;
namespace platform {
class MenuItem;
class Picture;
}  // namespace platform

using KV2PropertyKeys = std::vector<platform::Variant>;

class KV2View : public KV2Object, public std::enable_shared_from_this<KV2View> {
public:
    KV2View();
    ~KV2View() override;
    KV2View(const KV2View&) = delete;
    KV2View& operator=(const KV2View&) = delete;

    // ---- public fields ------------------------------------------------------
    bool Visible = false;
    bool Enabled = false;
    bool CancelDragging = false;  // set during a MouseDrag to end the drag
    std::shared_ptr<KV2Pinning> Pinning;
    bool AutoClip = false;        // for hosts; the view never reads it
    std::string Name;
    std::shared_ptr<KV2EventHandlerTable> EventHandlerTable;
    bool Retained = false;        // when true, detach does not release the view
    double Opacity = 1.0;         // for hosts
    bool needsUpdate = false;     // for hosts

    // ---- geometry -------------------------------------------------------------
    // Mode 0: a copy of the bounds; mode 3: the view's rectangle in the
    // outer coordinates the host reports for itself (detached: nil-object
    // exception); any other mode: nil.
    virtual std::shared_ptr<KV2Rect> bounds(int32_t mode) const;
    // The plain setters change the field and nothing else.
    virtual int32_t width() const;
    virtual void width(int32_t value);
    // Sets the view up; its last step raises Created.
    virtual void Constructor();
    virtual int32_t height() const;
    virtual void height(int32_t value);
    virtual int32_t left() const;
    virtual void left(int32_t value);
    virtual int32_t top() const;
    virtual void top(int32_t value);

    // ---- host -----------------------------------------------------------------
    // hostKnows: the host adds / removes the view itself.
    virtual void attach(const std::shared_ptr<KV2Surface>& host, bool refresh, bool hostKnows);
    virtual void detach(bool invalidate, bool hostKnows);

    // The property protocol, 'eanb' / 'disb', then HandleMessage and
    // forwarding of what stays unhandled to the host.
    void KV2Object_Action(const std::shared_ptr<KV2Object>& sender,
                          const std::shared_ptr<KV2Message>& message) override;

    // ---- host operations: a host delivers its events through these ----------
    virtual void DoActivate();
    virtual bool DoCancelClose(bool appQuitting);
    virtual void DoClose();
    virtual bool DoConstructContextualMenu(const std::shared_ptr<platform::MenuItem>& base, int32_t x, int32_t y);
    virtual bool DoContextualMenuAction(const std::shared_ptr<platform::MenuItem>& item);
    virtual void DoDeactivate();
    virtual bool DoDragEnter(const std::shared_ptr<KV2DragObject>& object, int32_t action);
    virtual void DoDragExit(const std::shared_ptr<KV2DragObject>& object, int32_t action);
    virtual bool DoDragOver(int32_t x, int32_t y, const std::shared_ptr<KV2DragObject>& object, int32_t action);
    virtual void DoDropObject(const std::shared_ptr<KV2DragObject>& object, int32_t action);
    virtual void DoEnableMenuItems();
    virtual bool DoKeyDown(const std::string& key);
    virtual void DoMaximize();
    virtual void DoMinimize();
    virtual bool DoMouseDown(int32_t x, int32_t y);
    virtual void DoMouseDrag(int32_t x, int32_t y, bool& stop);
    virtual void DoMouseEnter();
    virtual void DoMouseExit();
    virtual void DoMouseMove(int32_t x, int32_t y);
    virtual void DoMouseUp(int32_t x, int32_t y);
    virtual bool DoMouseWheel(int32_t a, int32_t b, int32_t c, int32_t d);
    virtual void DoMoved();
    virtual void DoOpen();
    // Always answers true. A nil rect raises only Paint with g. Otherwise
    // PaintRect(g, rect); when it does not draw, Paint draws into a picture
    // of the view's size that is then drawn into g at the view's left and top.
    virtual bool DoPaint(const std::shared_ptr<KV2Graphics>& g, const std::shared_ptr<KV2Rect>& rect);
    virtual void DoResized(const std::shared_ptr<KV2Rect>& rect);
    virtual void DoResizing(const std::shared_ptr<KV2Rect>& rect);
    virtual void DoRestore();

    // enclosing false: the host; true: the host that encloses it. Nil while detached.
    virtual std::shared_ptr<KV2Surface> parent(bool enclosing) const;
    virtual void changeFocus(int32_t code);
    // notify: tell an attached host through viewFrameChanged. resize raises
    // Resized (with the old frame) only when the size really changes;
    // move always notifies and raises nothing.
    virtual void resize(int32_t width, int32_t height, bool notify);
    virtual void move(int32_t left, int32_t top, bool notify);
    virtual std::shared_ptr<KV2Point> position() const;
    virtual bool Active() const { return mActive; }
    // Asks the host to repaint the whole view / a rect of the view's own
    // coordinates (cut to the view). Detached: nothing.
    virtual void refresh();
    virtual void refreshRect(const std::shared_ptr<KV2Rect>& rect, const std::shared_ptr<platform::Picture>& picture);
    // Empties the view: handler table and pins dropped, host left.
    virtual void release();
    virtual void Active(bool value) { mActive = value; }
    // (0, 0, width, height): the view's own coordinate space.
    virtual std::shared_ptr<KV2Rect> frame() const;
    virtual void DoGotFocus();
    virtual void DoLostFocus();
    virtual bool hasFocus();
    // In host coordinates, edges inclusive.
    virtual bool containsPoint(int32_t x, int32_t y) const;
    virtual bool doesAcceptFocus() const { return Enabled && CanFocus; }
    // To the host, or to the application object when detached. A host or
    // application object that is not a KV2Object gets nothing (the message
    // is not broadcast instead).
    virtual void sendMessage(const std::shared_ptr<KV2Message>& message);
    // Raises Disposed; run by the view's deleter before it is destroyed.
    virtual void Destructor();

    virtual bool DoPropertyCheck(const KV2PropertyKeys& keys);
    virtual bool DoPropertyGet(const KV2PropertyKeys& keys, const std::shared_ptr<platform::Dictionary>& results);
    virtual bool DoPropertySet(const std::shared_ptr<platform::Dictionary>& values);
    // The user data under key; the default when none was stored (reading
    // creates nothing). The setter has its own name: with two variant
    // arguments both would read alike.
    virtual platform::Variant UserData(const platform::Variant& key, const platform::Variant& defaultValue) const;
    virtual void SetUserData(const platform::Variant& key, const platform::Variant& value);

    // ---- events ---------------------------------------------------------------
    virtual void Event_Created() {}
    virtual void Event_Activate() {}
    virtual bool Event_CancelClose(bool) { return false; }
    virtual void Event_Close() {}
    virtual bool Event_ConstructContextualMenu(const std::shared_ptr<platform::MenuItem>&, int32_t, int32_t) {
        return false;
    }
    virtual bool Event_ContextualMenuAction(const std::shared_ptr<platform::MenuItem>&) { return false; }
    virtual void Event_Deactivate() {}
    virtual bool Event_DragEnter(const std::shared_ptr<KV2DragObject>&, int32_t) { return false; }
    virtual void Event_DragExit(const std::shared_ptr<KV2DragObject>&, int32_t) {}
    virtual bool Event_DragOver(int32_t, int32_t, const std::shared_ptr<KV2DragObject>&, int32_t) { return false; }
    virtual void Event_DropObject(const std::shared_ptr<KV2DragObject>&, int32_t) {}
    virtual void Event_EnableMenuItems() {}
    virtual bool Event_KeyDown(const std::string&) { return false; }
    virtual void Event_Maximize() {}
    virtual void Event_Minimize() {}
    virtual bool Event_MouseDown(int32_t, int32_t) { return false; }
    virtual void Event_MouseDrag(int32_t, int32_t) {}
    virtual void Event_MouseEnter() {}
    virtual void Event_MouseExit() {}
    virtual void Event_MouseMove(int32_t, int32_t) {}
    virtual void Event_MouseUp(int32_t, int32_t) {}
    virtual bool Event_MouseWheel(int32_t, int32_t, int32_t, int32_t) { return false; }
    virtual void Event_Moved() {}
    virtual void Event_Open() {}
    virtual void Event_Paint(const std::shared_ptr<KV2Graphics>&) {}
    virtual bool Event_PaintRect(const std::shared_ptr<KV2Graphics>&, const std::shared_ptr<KV2Rect>&) {
        return false;
    }
    virtual void Event_Resized(const std::shared_ptr<KV2Rect>&) {}
    virtual void Event_Resizing(const std::shared_ptr<KV2Rect>&) {}
    virtual void Event_Restore() {}
    virtual void Event_ViewWillRelease() {}
    virtual void Event_GotFocus() {}
    virtual void Event_LostFocus() {}
    virtual void Event_HandleMessage(const std::shared_ptr<KV2Object>&, const std::shared_ptr<KV2Message>&) {}
    virtual void Event_ViewDidRelease() {}
    virtual void Event_Disposed() {}
    virtual bool Event_PropertyCheck(const KV2PropertyKeys&) { return false; }
    virtual bool Event_PropertyGet(const KV2PropertyKeys&, const std::shared_ptr<platform::Dictionary>&) {
        return false;
    }
    virtual bool Event_PropertySet(const std::shared_ptr<platform::Dictionary>&) { return false; }

protected:
    // For drawing a drag highlight: Enabled and a drag is over the view.
    virtual bool isDragWithin() const { return Enabled && mDragOver; }
    // This view as a shared pointer (views are always owned by one).
    std::shared_ptr<KV2View> self();
    // The host, held for the duration of a call (nil while detached).
    std::shared_ptr<KV2Surface> host() const { return mSurface.lock(); }
    // The host as a message receiver (nil when detached or not a receiver).
    std::shared_ptr<KV2Object> hostObject() const;
    KV2Rect& boundsRef() const;

    std::shared_ptr<KV2Rect> mBounds;
    std::weak_ptr<KV2Surface> mSurface;  // the host owns the view, not the other way round
    bool mActive = false;
    bool mDragOver = false;
    bool mMouseUpCalled = false;
    bool CanFocus = false;

private:
    std::shared_ptr<platform::Dictionary> mUserData;
};

// Makes a view: constructs it, runs Constructor (Created reaches T), and
// arranges for Destructor (Disposed) to run when the last reference goes.
template <class T, class... Args>
std::shared_ptr<T> KV2MakeView(Args&&... args) {
    static_assert(std::is_base_of_v<KV2View, T>);
    std::shared_ptr<T> view(new T(std::forward<Args>(args)...), [](T* doomed) {
        // An exception cannot leave a deleter; a Disposed handler that
        // fails loses only its own remaining work.
        try {
            doomed->Destructor();
        } catch (...) {
        }
        delete doomed;
    });
    view->Constructor();
    return view;
}
