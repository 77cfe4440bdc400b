#pragma once
// Korvel's push button: a button view with a text and one hot spot that
// always covers the whole view. The current theme draws it (part
// "push_button"); a click runs the 'actn' handler of the view's
// event-handler table, or raises PushButtonEvent_Action when no handler
// takes it. It can size itself to its text.
#include <string>

#include "korvel/views/KV2ButtonView.h"

class KV2PushButtonView : public KV2ButtonView {
public:
    std::string text;

    bool Event_PaintRect(const std::shared_ptr<KV2Graphics>& graphics, const std::shared_ptr<KV2Rect>& area) override;
    void Event_Resized(const std::shared_ptr<KV2Rect>& oldBounds) override;
    void Event_Created() override;
    void ButtonEvent_Action(const std::shared_ptr<KV2Rect>& hotSpot, int32_t x, int32_t y) override;
    // Text width + 18 wide, at least 22 high (the host is not told).
    virtual void AutoSizeForText();

    // A click that no 'actn' handler took.
    virtual void PushButtonEvent_Action(const std::shared_ptr<KV2Rect>&, int32_t, int32_t) {}
};
