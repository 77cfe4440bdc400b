#pragma once
// A small host of Korvel views for tests: it keeps its views, records what
// they ask of it (repaints, frame changes, focus moves), receives the
// messages they forward, and paints a view into a picture the way a real
// host would: a graphics whose origin is the view's top-left corner and
// whose size is the view's.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "korvel/core/KV2Message.h"
#include "korvel/core/KV2Object.h"
#include "korvel/core/KV2Rect.h"
#include "korvel/views/KV2Graphics.h"
#include "korvel/views/KV2Surface.h"
#include "korvel/views/KV2View.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/RGBSurface.h"

class ViewHost : public KV2Surface, public KV2Object {
public:
    struct FrameChange {
        std::shared_ptr<KV2View> view;
        std::shared_ptr<KV2Rect> old;
        bool resized;
        bool moved;
    };

    std::vector<std::shared_ptr<KV2View>> views;
    std::vector<std::shared_ptr<KV2Rect>> invalidated;
    std::vector<std::shared_ptr<platform::Picture>> invalidatedPictures;
    std::vector<FrameChange> frameChanges;
    std::vector<std::shared_ptr<KV2Message>> received;
    int added = 0;
    int removed = 0;
    std::shared_ptr<KV2View> focus;
    int32_t lastFocusCode = 0;
    KV2Rect outer{100, 200, 400, 300};  // the host's rectangle in its outer coordinates

    void addView(const std::shared_ptr<KV2View>& view) override {
        ++added;
        views.push_back(view);
    }
    void removeView(const std::shared_ptr<KV2View>& view) override {
        ++removed;
        std::erase(views, view);
    }
    std::shared_ptr<KV2View> viewNamed(const std::string& name, bool, bool) override {
        for (const auto& view : views)
            if (view->Name == name) return view;
        return nullptr;
    }
    void invalidateRect(const std::shared_ptr<KV2Rect>& rect, const std::shared_ptr<platform::Picture>& picture) override {
        invalidated.push_back(rect);
        invalidatedPictures.push_back(picture);
    }
    std::shared_ptr<KV2Surface> parentSurface() override { return nullptr; }
    void moveFocus(const std::shared_ptr<KV2View>& view, int32_t code) override {
        focus = view;
        lastFocusCode = code;
    }
    bool isFocusView(const std::shared_ptr<KV2View>& view) override { return view && view == focus; }
    std::shared_ptr<KV2Rect> surfaceBounds(int32_t) override { return outer.copy(); }
    void viewFrameChanged(const std::shared_ptr<KV2View>& view, const std::shared_ptr<KV2Rect>& old, bool resized,
                          bool moved) override {
        frameChanges.push_back({view, old, resized, moved});
    }
    std::shared_ptr<KV2Object> focusObject() override { return focus; }
    void KV2Object_Action(const std::shared_ptr<KV2Object>&, const std::shared_ptr<KV2Message>& message) override {
        received.push_back(message);
    }

    void clearRecords() {
        invalidated.clear();
        invalidatedPictures.clear();
        frameChanges.clear();
        received.clear();
    }
};

// A white picture and a graphics over it set up as the view's own drawing
// space: offset to the view's place, sized as the view.
struct ViewCanvas {
    ViewCanvas(int width, int height) : picture(platform::Picture::NewPicture(width, height, 32)) {
        graphics = std::make_shared<KV2Graphics>(picture->Graphics());
    }
    // Paints the view as its host would, at its left and top.
    bool paint(const std::shared_ptr<KV2View>& view) {
        auto g = graphics->Copy();
        g->Offset(view->left(), view->top());
        g->Width = view->width();
        g->Height = view->height();
        return view->DoPaint(g, view->frame());
    }
    uint32_t at(int x, int y) const { return picture->RGBSurface()->Pixel(x, y); }

    // The bounding box of the dark pixels (red channel below `dark`) in
    // [x0, x1) x [y0, y1): where dark text or arrows stand on a light face.
    struct Ink {
        int left = -1, top = -1, right = -1, bottom = -1;
        bool empty() const { return left < 0; }
    };
    Ink ink(int x0, int y0, int x1, int y1, uint32_t dark = 0x60) const {
        Ink box;
        for (int y = std::max(0, y0); y < std::min(y1, picture->Height()); ++y)
            for (int x = std::max(0, x0); x < std::min(x1, picture->Width()); ++x) {
                if (((at(x, y) >> 16) & 0xFF) >= dark) continue;
                if (box.empty()) box.top = y;  // rows are walked downwards
                if (box.empty() || x < box.left) box.left = x;
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
        return box;
    }

    std::shared_ptr<platform::Picture> picture;
    std::shared_ptr<KV2Graphics> graphics;
};
