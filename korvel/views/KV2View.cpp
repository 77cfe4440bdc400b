/*
 * Implements the lightweight view. Its geometry lives in one bounds rectangle reached through
 * boundsRef, which raises a nil-object exception if mBounds is nil. The host is held weakly and
 * locked for each call, so host-facing steps check for nil first. Most of them do nothing when
 * detached, while bounds(3) raises and sendMessage turns to the application object. Host events
 * arrive through the Do methods, which check Enabled and the drag or mouse-up state before raising
 * the matching Event_ method. Property messages are answered from the five built-in keys, and the
 * remaining keys go to the Property events.
 */
#include "korvel/views/KV2View.h"

#include "korvel/core/KV2EventHandlerTable.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2Message.h"
#include "korvel/core/KV2Pinning.h"
#include "korvel/core/KV2Point.h"
#include "korvel/core/KV2Rect.h"
#include "korvel/core/Korvel2Engine.h"
#include "korvel/views/KV2DragObject.h"
#include "korvel/views/KV2Graphics.h"
#include "korvel/views/KV2Surface.h"
#include "platform/Exceptions.h"
#include "platform/Picture.h"

using platform::Dictionary;
using platform::Variant;

namespace {

// The built-in property names. Korvel compares names exactly (case counts),
// as the platform's Variant and Dictionary do.
bool isBuiltInKey(const Variant& key) {
    // A non-string key is never built in and is always passed on to the property events.
    if (key.type() != Variant::Type::String) return false;
    const std::string name = key.StringValue();
    return name == "height" || name == "left" || name == "top" || name == "width" || name == "visible";
}

}  // namespace

// The C++ constructor sets up only the bounds. Visible, Enabled, pins and the handler table come
// from Constructor, which KV2MakeView runs once construction is done.
KV2View::KV2View() : mBounds(std::make_shared<KV2Rect>()) {}

KV2View::~KV2View() = default;

// Replaces the bounds with a fresh rectangle, so calling this again also resets the geometry.
// Created is raised last, so its handler sees every field set.
void KV2View::Constructor() {
    mBounds = std::make_shared<KV2Rect>();
    Visible = true;
    Enabled = true;
    Pinning = std::make_shared<KV2Pinning>();
    EventHandlerTable = std::make_shared<KV2EventHandlerTable>();
    Event_Created();
}

void KV2View::Destructor() {
    Event_Disposed();
}

// The view must already be owned by a shared pointer, as KV2MakeView arranges; otherwise
// shared_from_this throws std::bad_weak_ptr.
std::shared_ptr<KV2View> KV2View::self() {
    return shared_from_this();
}

// Cross-casts from the surface interface to the receiver interface. The result is nil when the
// host does not also implement KV2Object.
std::shared_ptr<KV2Object> KV2View::hostObject() const {
    return std::dynamic_pointer_cast<KV2Object>(host());
}

KV2Rect& KV2View::boundsRef() const {
    if (!mBounds) throw platform::NilObjectException();
    return *mBounds;
}

// ---- geometry ----------------------------------------------------------------

std::shared_ptr<KV2Rect> KV2View::bounds(int32_t mode) const {
    // In mode 3 the host's own origin is kept and only the size is replaced, then the view's left
    // and top are added. For example, a host at (10, 20) and a 30 by 40 view at (5, 7) give a rect
    // at (15, 27) that is 30 by 40.
    if (mode == 0) return boundsRef().copy();
    if (mode != 3) return nullptr;
    auto surface = host();
    if (!surface) throw platform::NilObjectException("The view is not attached to a host.");
    auto r = surface->surfaceBounds(3);
    if (!r) throw platform::NilObjectException("The host reported no bounds.");
    r->width = width();
    r->height = height();
    r->offset(left(), top());
    return r;
}

int32_t KV2View::width() const { return boundsRef().width; }
void KV2View::width(int32_t value) { boundsRef().width = value; }
int32_t KV2View::height() const { return boundsRef().height; }
void KV2View::height(int32_t value) { boundsRef().height = value; }
int32_t KV2View::left() const { return boundsRef().left; }
void KV2View::left(int32_t value) { boundsRef().left = value; }
int32_t KV2View::top() const { return boundsRef().top; }
void KV2View::top(int32_t value) { boundsRef().top = value; }

std::shared_ptr<KV2Rect> KV2View::frame() const {
    return std::make_shared<KV2Rect>(0, 0, width(), height());
}

std::shared_ptr<KV2Point> KV2View::position() const {
    return std::make_shared<KV2Point>(left(), top());
}

bool KV2View::containsPoint(int32_t x, int32_t y) const {
    return boundsRef().containsPoint(x, y);
}

// The old frame is copied before the change, so that Resized and the host receive it. When the new
// size equals the old one, nothing is raised or notified; resize(30, 40) on a 30 by 40 view
// returns at the equality test.
void KV2View::resize(int32_t newWidth, int32_t newHeight, bool notify) {
    auto old = boundsRef().copy();
    mBounds->width = newWidth;
    mBounds->height = newHeight;
    if (mBounds->equal(old)) return;
    Event_Resized(old);
    if (!notify) return;
    if (auto surface = host()) surface->viewFrameChanged(self(), old, true, false);
}

// There is no equality test here, so moving to the current position still notifies an attached
// host, with resized false and moved true.
void KV2View::move(int32_t newLeft, int32_t newTop, bool notify) {
    auto old = boundsRef().copy();
    mBounds->top = newTop;
    mBounds->left = newLeft;
    if (!notify) return;
    if (auto surface = host()) surface->viewFrameChanged(self(), old, false, true);
}

// ---- host --------------------------------------------------------------------

std::shared_ptr<KV2Surface> KV2View::parent(bool enclosing) const {
    auto surface = host();
    if (!enclosing || !surface) return surface;
    return surface->parentSurface();
}

// mSurface is set even when hostKnows is true, but then neither addView nor the refresh runs. A
// nil surface only clears the link.
void KV2View::attach(const std::shared_ptr<KV2Surface>& surface, bool doRefresh, bool hostKnows) {
    mSurface = surface;
    if (!surface || hostKnows) return;
    surface->addView(self());
    if (doRefresh) refresh();
}

void KV2View::detach(bool invalidate, bool hostKnows) {
    auto keep = self();  // the host may hold the last other reference
    // Close is raised before the host check, so a view that is already detached still gets it and
    // then returns with nothing else done.
    Event_Close();
    auto surface = host();
    if (!surface) return;
    if (!hostKnows) surface->removeView(keep);
    // The bounds are already in host coordinates, so they are invalidated as they are.
    if (invalidate) surface->invalidateRect(boundsRef().copy(), nullptr);
    mSurface.reset();
    // Without Retained the view releases itself. mSurface is already empty at this point, so
    // release does not call removeView a second time.
    if (!Retained) release();
}

// The frame is in the view's own space, and offsetting it by left and top moves it into host
// space. A 30 by 40 view at (5, 7) invalidates a 30 by 40 rect at (5, 7). An empty frame asks for
// nothing.
void KV2View::refresh() {
    auto surface = host();
    if (!surface) return;
    auto f = frame();
    if (f->empty()) return;
    f->offset(left(), top());
    surface->invalidateRect(f, nullptr);
}

// A detached view returns before rect is checked, so a nil rect raises only while attached. The
// rect is first cut to the frame in view coordinates and only then offset into host coordinates.
void KV2View::refreshRect(const std::shared_ptr<KV2Rect>& rect, const std::shared_ptr<platform::Picture>& picture) {
    auto surface = host();
    if (!surface) return;
    if (!rect) throw platform::NilObjectException();
    auto f = frame();
    if (!rect->intersects(f)) return;
    auto s = rect->intersection(f);
    s->offset(left(), top());
    if (s->empty()) return;
    surface->invalidateRect(s, picture);
}

void KV2View::release() {
    // keep holds the view alive while removeView may drop the host's reference. A nil handler
    // table marks a view that was already released, so a second call raises ViewWillRelease again
    // and then throws.
    auto keep = self();
    Event_ViewWillRelease();
    if (!EventHandlerTable) throw platform::NilObjectException("The view was released already.");
    EventHandlerTable->Release();
    EventHandlerTable = nullptr;
    if (auto surface = host()) {
        surface->removeView(keep);
        mSurface.reset();
    }
    Pinning = nullptr;
    Event_ViewDidRelease();
}

void KV2View::changeFocus(int32_t code) {
    if (auto surface = host()) surface->moveFocus(self(), code);
}

bool KV2View::hasFocus() {
    auto surface = host();
    return surface ? surface->isFocusView(self()) : false;
}

// ---- messages ------------------------------------------------------------------

void KV2View::KV2Object_Action(const std::shared_ptr<KV2Object>& sender, const std::shared_ptr<KV2Message>& message) {
    using namespace Korvel2Engine;
    if (!message) throw platform::NilObjectException();
    // keep holds the view alive while the handlers below run, because a handler may detach or
    // release it.
    auto keep = self();
    // Each property selector marks the message Handled whatever its Do method answers, so these
    // messages are never forwarded. For getp and hasp only the keys of params are read; for setp
    // the nil check is left to DoPropertySet.
    if (message->category == KV2Codes::kCategoryProperty) {
        if (message->selector == KV2Codes::getp) {
            if (!message->params) throw platform::NilObjectException();
            auto results = std::make_shared<Dictionary>();
            DoPropertyGet(message->params->Keys(), results);
            message->reply = results;
            message->result = Handled;
            return;
        }
        if (message->selector == KV2Codes::hasp) {
            if (!message->params) throw platform::NilObjectException();
            message->reply = DoPropertyCheck(message->params->Keys());
            message->result = Handled;
            return;
        }
        if (message->selector == KV2Codes::setp) {
            DoPropertySet(message->params);
            message->result = Handled;
            return;
        }
    } else if (message->category == KV2Codes::kCategoryView) {
        // These are handled only when they change the state. Enabling a view that is already
        // enabled falls through to HandleMessage and may be forwarded to the host.
        if (message->selector == KV2Codes::eanb && !Enabled) {
            Enabled = true;
            refresh();
            message->result = Handled;
            return;
        }
        if (message->selector == KV2Codes::disb && Enabled) {
            Enabled = false;
            refresh();
            message->result = Handled;
            return;
        }
    }
    Event_HandleMessage(sender, message);
    // Forwarding happens only when HandleMessage left the result neither Handled nor
    // ReturnedToSender and a host is still attached. Otherwise an unhandled message goes nowhere.
    if (message->result != Handled && message->result != ReturnedToSender && host())
        KV2ForwardMessage(this, sender, hostObject(), message);
}

void KV2View::sendMessage(const std::shared_ptr<KV2Message>& message) {
    if (!message) throw platform::NilObjectException();
    if (host()) {
        // A host that cannot receive messages gets nothing. Passing it on
        // as nil would turn the send into a broadcast along the responder
        // chain, to receivers that never asked for the view's messages.
        if (auto receiver = hostObject()) Korvel2Engine::KV2SendMessage(self(), receiver, message);
        return;
    }
    // While detached, the application object is looked up again for each message. When none is
    // found, the message is dropped.
    auto application = Korvel2Engine::KV2FindTargetObject(KV2Codes::app, "", nullptr);
    if (application) Korvel2Engine::KV2SendMessage(self(), application, message);
}

// Empty keys answer false. Built-in keys always count as present, so only the other keys decide
// the result. {width, color} answers PropertyCheck({color}), and {width, top} answers true.
bool KV2View::DoPropertyCheck(const KV2PropertyKeys& keys) {
    if (keys.empty()) return false;
    KV2PropertyKeys others;
    for (const auto& key : keys)
        if (!isBuiltInKey(key)) others.push_back(key);
    if (others.empty()) return true;
    return Event_PropertyCheck(others);
}

// Built-in values are written into results as the keys are met. results is checked for nil only on
// reaching a built-in key. The final else can only be "visible", since isBuiltInKey admits just
// five names.
bool KV2View::DoPropertyGet(const KV2PropertyKeys& keys, const std::shared_ptr<Dictionary>& results) {
    if (keys.empty()) return false;
    KV2PropertyKeys others;
    for (const auto& key : keys) {
        if (!isBuiltInKey(key)) {
            others.push_back(key);
            continue;
        }
        if (!results) throw platform::NilObjectException();
        const std::string name = key.StringValue();
        if (name == "height") results->Value("height", height());
        else if (name == "left") results->Value("left", left());
        else if (name == "top") results->Value("top", top());
        else if (name == "width") results->Value("width", width());
        else results->Value("visible", Visible);
    }
    if (others.empty()) return true;
    return Event_PropertyGet(others, results);
}

// An empty dictionary answers false and sets nothing. Built-in sizes and positions change the
// fields directly, with no Resized event and no host notification. For example, {width: 50, color:
// red} sets the width and passes {color: red} to PropertySet.
bool KV2View::DoPropertySet(const std::shared_ptr<Dictionary>& values) {
    if (!values) throw platform::NilObjectException();
    if (values->Count() == 0) return false;
    auto rest = std::make_shared<Dictionary>();
    bool visibleSet = false;
    for (const auto& key : values->Keys()) {
        if (!isBuiltInKey(key)) {
            rest->Value(key, values->Value(key));
            continue;
        }
        const std::string name = key.StringValue();
        const Variant& value = values->Value(key);
        if (name == "height") height(value.IntegerValue());
        else if (name == "left") left(value.IntegerValue());
        else if (name == "top") top(value.IntegerValue());
        else if (name == "width") width(value.IntegerValue());
        else {
            Visible = value.BooleanValue();
            visibleSet = true;
        }
    }
    const bool result = rest->Count() == 0 ? true : Event_PropertySet(rest);
    // The repaint waits until every value is set, so it covers the final geometry. It runs
    // whenever the visible key was present, even if the value did not change; geometry keys alone
    // trigger no repaint.
    if (visibleSet) refresh();
    return result;
}

Variant KV2View::UserData(const Variant& key, const Variant& defaultValue) const {
    if (!mUserData) return defaultValue;
    return mUserData->Lookup(key, defaultValue);
}

void KV2View::SetUserData(const Variant& key, const Variant& value) {
    if (!mUserData) mUserData = std::make_shared<Dictionary>();
    mUserData->Value(key, value);
}

// ---- host operations -------------------------------------------------------------

void KV2View::DoActivate() {
    mActive = true;
    Event_Activate();
}

bool KV2View::DoCancelClose(bool appQuitting) { return Event_CancelClose(appQuitting); }
void KV2View::DoClose() { Event_Close(); }

bool KV2View::DoConstructContextualMenu(const std::shared_ptr<platform::MenuItem>& base, int32_t x, int32_t y) {
    return Enabled ? Event_ConstructContextualMenu(base, x, y) : false;
}

bool KV2View::DoContextualMenuAction(const std::shared_ptr<platform::MenuItem>& item) {
    return Enabled ? Event_ContextualMenuAction(item) : false;
}

void KV2View::DoDeactivate() {
    mActive = false;
    Event_Deactivate();
}

// mDragOver is set only when DragEnter accepts. DragOver, DragExit and DropObject all return at
// once without it, so a rejected drag gets no further events.
bool KV2View::DoDragEnter(const std::shared_ptr<KV2DragObject>& object, int32_t action) {
    if (!Enabled) return false;
    if (!Event_DragEnter(object, action)) return false;
    mDragOver = true;
    refresh();
    return true;
}

// The flag is cleared and the view repainted before the event runs, so isDragWithin already
// answers false inside DragExit and DropObject.
void KV2View::DoDragExit(const std::shared_ptr<KV2DragObject>& object, int32_t action) {
    if (!Enabled || !mDragOver) return;
    mDragOver = false;
    refresh();
    Event_DragExit(object, action);
}

bool KV2View::DoDragOver(int32_t x, int32_t y, const std::shared_ptr<KV2DragObject>& object, int32_t action) {
    if (!Enabled || !mDragOver) return false;
    return Event_DragOver(x, y, object, action);
}

void KV2View::DoDropObject(const std::shared_ptr<KV2DragObject>& object, int32_t action) {
    if (!Enabled || !mDragOver) return;
    mDragOver = false;
    refresh();
    Event_DropObject(object, action);
}

void KV2View::DoEnableMenuItems() {
    if (Enabled) Event_EnableMenuItems();
}

bool KV2View::DoKeyDown(const std::string& key) { return Enabled ? Event_KeyDown(key) : false; }
void KV2View::DoMaximize() { Event_Maximize(); }
void KV2View::DoMinimize() { Event_Minimize(); }

// Each press resets the drag state: mMouseUpCalled and CancelDragging both start false.
bool KV2View::DoMouseDown(int32_t x, int32_t y) {
    if (!Enabled) return false;
    mMouseUpCalled = false;
    CancelDragging = false;
    return Event_MouseDown(x, y);
}

// When a MouseDrag handler sets CancelDragging, MouseUp is raised at once at the drag point and
// mMouseUpCalled is set. The next drag call then sets stop, and the host's later DoMouseUp only
// clears the flag, so MouseUp is not raised twice.
void KV2View::DoMouseDrag(int32_t x, int32_t y, bool& stop) {
    if (!Enabled) return;
    if (CancelDragging) {
        stop = true;
        return;
    }
    Event_MouseDrag(x, y);
    if (CancelDragging && !mMouseUpCalled) {
        DoMouseUp(x, y);
        mMouseUpCalled = true;
    }
}

void KV2View::DoMouseEnter() {
    if (Enabled) Event_MouseEnter();
}

void KV2View::DoMouseExit() {
    if (Enabled) Event_MouseExit();
}

void KV2View::DoMouseMove(int32_t x, int32_t y) {
    if (Enabled) Event_MouseMove(x, y);
}

void KV2View::DoMouseUp(int32_t x, int32_t y) {
    if (!Enabled) return;
    if (mMouseUpCalled) {
        mMouseUpCalled = false;
        return;
    }
    Event_MouseUp(x, y);
}

bool KV2View::DoMouseWheel(int32_t a, int32_t b, int32_t c, int32_t d) {
    return Enabled ? Event_MouseWheel(a, b, c, d) : false;
}

void KV2View::DoMoved() { Event_Moved(); }
void KV2View::DoOpen() { Event_Open(); }

bool KV2View::DoPaint(const std::shared_ptr<KV2Graphics>& g, const std::shared_ptr<KV2Rect>& rect) {
    if (!rect) {
        Event_Paint(g);
        return true;
    }
    if (Event_PaintRect(g, rect)) {
        // When PaintRect has drawn and the debug bounding-box flag is on, an outline of g's full
        // width and height is drawn over the result.
        if (Korvel2Engine::KV2DebugBoundingBox) {
            if (!g) throw platform::NilObjectException();
            g->ForeColor(0xFF0000);
            g->DrawRect(0, 0, g->Width, g->Height);
        }
        return true;
    }
    // In the fallback, Paint draws into an offscreen picture of depth 32 sized to the frame. That
    // picture is then drawn into g at left and top, the view's position in its host.
    auto f = frame();
    auto picture = platform::Picture::NewPicture(f->width, f->height, 32);
    if (!picture) throw platform::NilObjectException("No picture can be made for the view's size.");
    auto pg = std::make_shared<KV2Graphics>(picture->Graphics());
    Event_Paint(pg);
    if (!g) throw platform::NilObjectException();
    g->DrawPicture(picture, left(), top(), -1, -1, -1, -1, -1, -1);
    return true;
}

void KV2View::DoResized(const std::shared_ptr<KV2Rect>& rect) { Event_Resized(rect); }
void KV2View::DoResizing(const std::shared_ptr<KV2Rect>& rect) { Event_Resizing(rect); }
void KV2View::DoRestore() { Event_Restore(); }

// A disabled view gets neither the gfcs handler nor GotFocus, while lost focus is delivered
// whatever Enabled is. Both methods throw once release has dropped the handler table.
void KV2View::DoGotFocus() {
    if (!Enabled) return;
    if (!EventHandlerTable) throw platform::NilObjectException("The view was released.");
    EventHandlerTable->triggerHandler(KV2Codes::gfcs, self(), nullptr);
    Event_GotFocus();
}

void KV2View::DoLostFocus() {
    if (!EventHandlerTable) throw platform::NilObjectException("The view was released.");
    EventHandlerTable->triggerHandler(KV2Codes::lfcs, self(), nullptr);
    Event_LostFocus();
}
