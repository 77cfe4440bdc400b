#pragma once
// The interface of a host of views (a window or a view that holds views).
// A host also implements KV2Object: messages its views leave unhandled are
// forwarded to it.
#include <cstdint>
#include <memory>
#include <string>

class KV2Object;
class KV2Rect;
class KV2View;
namespace platform {
class Picture;
}

class KV2Surface {
public:
    virtual ~KV2Surface() = default;

    // The host takes the view among its views / drops it.
    virtual void addView(const std::shared_ptr<KV2View>& view) = 0;
    virtual void removeView(const std::shared_ptr<KV2View>& view) = 0;
    // The host's view of that name, or nil. Korvel's own lookups pass
    // true, false; the flags' meaning belongs to the host.
    virtual std::shared_ptr<KV2View> viewNamed(const std::string& name, bool flag1, bool flag2) = 0;
    // Repaint that rectangle (host coordinates); the rect is the caller's new object.
    virtual void invalidateRect(const std::shared_ptr<KV2Rect>& rect,
                                const std::shared_ptr<platform::Picture>& picture) = 0;
    // The host that encloses this one, or nil.
    virtual std::shared_ptr<KV2Surface> parentSurface() = 0;
    virtual void moveFocus(const std::shared_ptr<KV2View>& view, int32_t code) = 0;
    virtual bool isFocusView(const std::shared_ptr<KV2View>& view) = 0;
    // A new rect of the host's own rectangle in its outer coordinates (mode 3).
    virtual std::shared_ptr<KV2Rect> surfaceBounds(int32_t mode) = 0;
    // The view's bounds already hold the new frame.
    virtual void viewFrameChanged(const std::shared_ptr<KV2View>& view,
                                  const std::shared_ptr<KV2Rect>& oldFrame, bool resized,
                                  bool moved) = 0;
    // The object that holds the host's keyboard focus, or nil.
    virtual std::shared_ptr<KV2Object> focusObject() = 0;
};
