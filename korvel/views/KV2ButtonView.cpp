/*
 * Tracks a press on a button through its hot spots. MouseDown stores the hot spot under the
 * pointer in DownFrame. MouseDrag turns MouseWithin off and on as the pointer leaves and re-enters
 * that spot. MouseUp fires Action only for a release inside the pressed spot, then clears both
 * fields. Open runs before the first press and guarantees the list holds at least one spot. The
 * refresh calls let the theme redraw the pressed look from DownFrame and MouseWithin.
 */
#include "korvel/views/KV2ButtonView.h"

#include "korvel/core/KV2Point.h"
#include "korvel/core/KV2Rect.h"
#include "korvel/core/KV2TagRect.h"
#include "platform/Exceptions.h"

std::shared_ptr<KV2Rect> KV2ButtonView::FindHotSpotWithTag(const platform::Variant& tag) const {
    // Unlike FindHotSpotAtPoint, a missing list here simply finds nothing.
    if (!HotSpot) return nullptr;
    for (const auto& spot : *HotSpot) {
        auto tagged = std::dynamic_pointer_cast<KV2TagRect>(spot);
        if (tagged && tagged->Tag == tag) return spot;
    }
    return nullptr;
}

std::shared_ptr<KV2Rect> KV2ButtonView::FindHotSpotAtPoint(const std::shared_ptr<KV2Point>& point) const {
    if (!HotSpot) throw platform::NilObjectException("The view has no hot spot list.");
    if (!point) throw platform::NilObjectException();
    // Searching from the end makes the last-added hot spot win where rectangles overlap.
    for (auto it = HotSpot->rbegin(); it != HotSpot->rend(); ++it) {
        if (!*it) throw platform::NilObjectException("A hot spot is nil.");
        if ((*it)->containsPoint(point->x, point->y)) return *it;
    }
    return nullptr;
}

void KV2ButtonView::Event_Open() {
    ButtonEvent_Open();
    if (!HotSpot) throw platform::NilObjectException("The view has no hot spot list.");
    // ButtonEvent_Open runs first, so a subclass that adds its own spots there prevents the
    // whole-frame default. With an empty list, the frame itself becomes the only hot spot.
    if (HotSpot->empty()) HotSpot->push_back(frame());
}

bool KV2ButtonView::Event_MouseDown(int32_t x, int32_t y) {
    DownFrame = FindHotSpotAtPoint(Korvel2Utilities::KV2NewPoint(x, y));
    MouseWithin = true;
    if (DownFrame) {
        ButtonEvent_MouseDown(x, y, DownFrame);
        if (AutoRefresh) refresh();
        return true;
    }
    ButtonEvent_MouseDown(x, y, nullptr);
    return false;
}

void KV2ButtonView::Event_MouseDrag(int32_t x, int32_t y) {
    if (!DownFrame) {
        ButtonEvent_MouseDrag(x, y, nullptr);
        return;
    }
    auto pressed = DownFrame;
    // A drag outside the pressed spot still counts as within when the subclass asks for it, so the
    // pressed look stays on.
    const bool deliver = pressed->containsPoint(x, y) || ButtonEvent_ShouldDeliverMouseDrag(pressed);
    if (deliver) {
        ButtonEvent_MouseDrag(x, y, pressed);
        // Refresh only on a change of MouseWithin, so a long drag inside the spot does not redraw
        // on every move.
        if (AutoRefresh && !MouseWithin) {
            MouseWithin = true;
            refresh();
        }
    } else if (AutoRefresh && MouseWithin) {
        MouseWithin = false;
        refresh();
    }
}

void KV2ButtonView::Event_MouseUp(int32_t x, int32_t y) {
    if (DownFrame && DownFrame->containsPoint(x, y)) {
        // The pressed spot is held locally so that Action and MouseUp get the same rectangle even
        // if a handler changes DownFrame.
        auto pressed = DownFrame;
        ButtonEvent_Action(pressed, x, y);
        ButtonEvent_MouseUp(x, y, pressed);
        DownFrame = nullptr;
        MouseWithin = false;
        if (AutoRefresh) refresh();
        return;
    }
    ButtonEvent_MouseUp(x, y, nullptr);
}
