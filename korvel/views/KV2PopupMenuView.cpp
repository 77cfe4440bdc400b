/*
 * Pops up a menu on mouse-down and routes the choice. Event_MouseDown builds or borrows the menu
 * and sets DownFrame and MouseWithin. It refreshes so the theme draws the pressed look while the
 * menu is open, then resets both flags and refreshes again. Choices go through deliver, which
 * offers them to the handler table before the fallback event. The property answers and
 * AutoSizeForText read the same Text and mItem list.
 */
#include "korvel/views/KV2PopupMenuView.h"

#include <algorithm>
#include <cstdint>

#include "korvel/core/KV2EventHandlerTable.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2Rect.h"
#include "korvel/core/Korvel2Utilities.h"
#include "korvel/views/KV2DefaultTheme.h"
#include "korvel/views/KV2Graphics.h"
#include "korvel/views/Korvel2Theme.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/MenuItem.h"

using platform::MenuItem;
using platform::Variant;

bool KV2PopupMenuView::Event_PaintRect(const std::shared_ptr<KV2Graphics>& graphics, const std::shared_ptr<KV2Rect>&) {
    return Korvel2Theme::KV2Theme_DrawPart(graphics, "popup_menu", 0,
                                           KV2MakeThemeParams({self(), DownFrame, MouseWithin}));
}

bool KV2PopupMenuView::Event_MouseDown(int32_t x, int32_t y) {
    // Holds a strong reference to the view until the method returns, across PopUp and any handler
    // that deliver runs.
    auto keep = self();
    auto menu = ActionMenu;
    // Without an ActionMenu the menu is rebuilt on each press, so the check marks follow the
    // current Text; equal duplicate entries are all checked.
    const bool fromList = !menu;
    if (fromList) {
        menu = std::make_shared<MenuItem>();
        for (const auto& entry : mItem) {
            auto item = std::make_shared<MenuItem>();
            item->Text(entry);
            item->Checked(entry == Text);
            menu->Append(item);
        }
    }
    DownFrame = true;
    MouseWithin = frame()->containsPoint(x, y);
    refresh();
    auto r = bounds(3);
    auto chosen = menu->PopUp(r->left, r->top);
    if (chosen) {
        // An ActionMenu choice is always delivered; a list choice only when it differs from Text,
        // so choosing the already checked item reports nothing.
        if (!fromList) {
            deliver(chosen);
        } else if (chosen->Text() != Text) {
            Text = chosen->Text();
            deliver(chosen);
        }
    }
    DownFrame = false;
    MouseWithin = false;
    refresh();
    return true;
}

void KV2PopupMenuView::deliver(const std::shared_ptr<MenuItem>& chosen) {
    if (!EventHandlerTable) throw platform::NilObjectException("The view was released.");
    auto params = Korvel2Utilities::KV2MakeDictionary({"menu", Korvel2Utilities::KV2MenuItemToMenuInfo(chosen)});
    if (!EventHandlerTable->triggerHandler(KV2Codes::mact, self(), params)) PopupEvent_Action(chosen);
}

bool KV2PopupMenuView::Event_PropertyGet(const KV2PropertyKeys& keys, const std::shared_ptr<platform::Dictionary>& reply) {
    for (const auto& key : keys) {
        // A nil reply is only an error once a "text" key is met; a key list without one returns
        // true and leaves the reply untouched.
        if (key.type() != Variant::Type::String || key.StringValue() != "text") continue;
        if (!reply) throw platform::NilObjectException();
        reply->Value(key, Text);
    }
    return true;
}

bool KV2PopupMenuView::Event_PropertyCheck(const KV2PropertyKeys& keys) {
    for (const auto& key : keys) {
        // Non-string keys pass; any string name other than "text" fails the whole check.
        if (key.type() == Variant::Type::String && key.StringValue() != "text") return false;
    }
    return true;
}

void KV2PopupMenuView::AutoSizeForText() {
    KV2Graphics measure;
    // Measured in real pixels: a whole-pixel width cut down would leave the
    // widest item a fraction too wide for its room and cut it.
    double widest = 0;
    for (const auto& entry : mItem) widest = std::max(widest, measure.Context()->StringWidth(entry));
    const int32_t high = std::max(measure.TextHeight(), 22);
    // Room for the theme's text insets and arrows (not a bare 18 pixels,
    // which cut the widest item), plus the caption.
    const int64_t wide = int64_t(KV2DefaultTheme::PopupWidthForText(widest, high)) + measure.StringWidth(Caption);
    resize(static_cast<int32_t>(std::clamp<int64_t>(wide, INT32_MIN, INT32_MAX)), high, false);
}

void KV2PopupMenuView::AddRow(const std::string& text, const Variant&) {
    mItem.push_back(text);
}
