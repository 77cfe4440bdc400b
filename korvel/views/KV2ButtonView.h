#pragma once
// The base of Korvel's pressable controls. A press works on a list of hot
// spots (rectangles in the view's own coordinates, usually tagged
// KV2TagRects): the view finds the hot spot under a press, follows the
// pointer while the button is held, turns a press and release on the same
// hot spot into a click (Action) and keeps the pressed-look state
// (DownFrame set and MouseWithin true) that the theme draws from.
//
// The events this class declares are named ButtonEvent_ and the event's
// name, apart from the view's own events of the same names (Open,
// MouseDown, MouseUp, MouseDrag), which this class handles.
#include <cstdint>
#include <memory>
#include <vector>

#include "korvel/core/Korvel2Utilities.h"
#include "korvel/views/KV2View.h"
#include "platform/Variant.h"

class KV2ButtonView : public KV2View {
public:
    // The pressable rectangles; the later one wins where they overlap. The
    // rectangles are shared with the theme and laid out in place.
    std::shared_ptr<Korvel2Utilities::RectList> HotSpot = std::make_shared<Korvel2Utilities::RectList>();
    // Refresh whenever the pressed look changes.
    bool AutoRefresh = true;

    // The first hot spot (from index 0) that is a KV2TagRect with that tag; nil when none.
    virtual std::shared_ptr<KV2Rect> FindHotSpotWithTag(const platform::Variant& tag) const;
    // The last hot spot that contains the point (edges inclusive); nil when none.
    // A nil list or entry reached by the search raises NilObjectException.
    virtual std::shared_ptr<KV2Rect> FindHotSpotAtPoint(const std::shared_ptr<KV2Point>& point) const;

    // Handlers of the view's events.
    void Event_Open() override;
    bool Event_MouseDown(int32_t x, int32_t y) override;
    void Event_MouseUp(int32_t x, int32_t y) override;
    void Event_MouseDrag(int32_t x, int32_t y) override;

    // ---- events of the button view ------------------------------------------
    // A click: press and release inside the same hot spot.
    virtual void ButtonEvent_Action(const std::shared_ptr<KV2Rect>&, int32_t, int32_t) {}
    // Every press, with the hit hot spot or nil; the answer is not used.
    virtual bool ButtonEvent_MouseDown(int32_t, int32_t, const std::shared_ptr<KV2Rect>&) { return false; }
    // Every release, with the pressed hot spot when inside it, else nil.
    virtual void ButtonEvent_MouseUp(int32_t, int32_t, const std::shared_ptr<KV2Rect>&) {}
    // A delivered drag, or any drag (with nil) when no hot spot is pressed.
    virtual void ButtonEvent_MouseDrag(int32_t, int32_t, const std::shared_ptr<KV2Rect>&) {}
    // Before the default hot spot is added.
    virtual void ButtonEvent_Open() {}
    // A drag outside the pressed hot spot is delivered when this answers true.
    virtual bool ButtonEvent_ShouldDeliverMouseDrag(const std::shared_ptr<KV2Rect>&) { return false; }

protected:
    std::shared_ptr<KV2Rect> DownFrame;  // the hot spot under the press in progress
    bool MouseWithin = false;            // the pressed look is on
};
