/*
 * Keeps one hot spot equal to the view's frame, draws through the theme with the pressed and hover
 * flags, and turns a button action into the 'actn' handler or the fallback event.
 */
#include "korvel/views/KV2PushButtonView.h"

#include <algorithm>
#include <cstdint>

#include "korvel/core/KV2EventHandlerTable.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2Rect.h"
#include "korvel/views/KV2Graphics.h"
#include "korvel/views/Korvel2Theme.h"
#include "platform/Exceptions.h"

void KV2PushButtonView::Event_Created() {
    HotSpot->push_back(frame());
}

void KV2PushButtonView::Event_Resized(const std::shared_ptr<KV2Rect>&) {
    if (!HotSpot) throw platform::NilObjectException("The view has no hot spot list.");
    // If the list was emptied the spot is recreated; otherwise only element 0 is replaced, leaving
    // any later spots alone.
    if (HotSpot->empty()) HotSpot->push_back(frame());
    else (*HotSpot)[0] = frame();
}

bool KV2PushButtonView::Event_PaintRect(const std::shared_ptr<KV2Graphics>& graphics, const std::shared_ptr<KV2Rect>&) {
    auto params = KV2MakeThemeParams({self(), DownFrame, MouseWithin});
    return Korvel2Theme::KV2Theme_DrawPart(graphics, "push_button", 0, params);
}

void KV2PushButtonView::ButtonEvent_Action(const std::shared_ptr<KV2Rect>& hotSpot, int32_t x, int32_t y) {
    if (!EventHandlerTable) throw platform::NilObjectException("The view was released.");
    if (!EventHandlerTable->triggerHandler(KV2Codes::actn, self(), nullptr)) PushButtonEvent_Action(hotSpot, x, y);
}

void KV2PushButtonView::AutoSizeForText() {
    KV2Graphics measure;
    measure.TextFont("System");
    measure.TextSize(0);
    const int32_t w = measure.StringWidth(text);
    const int32_t h = measure.TextHeight();
    const int64_t wide = static_cast<int64_t>(w) + 18;
    // Widened to 64 bits and capped so a huge text width plus 18 cannot wrap; text 60 wide and 14
    // high gives 78 x 22.
    resize(static_cast<int32_t>(std::min<int64_t>(wide, INT32_MAX)), std::max(h, 22), false);
}
