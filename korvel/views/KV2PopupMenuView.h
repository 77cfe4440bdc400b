#pragma once
// Korvel's popup menu: shows its current value (Text), drawn by the theme
// as part "popup_menu"; a mouse-down pops up a menu at the view's top-left
// corner, built from the item texts with a check mark at the current value
// or, when set, the ready-made ActionMenu. A choice is reported to the
// 'mact' handler (params {"menu": a KV2MenuInfo of the item}), or raises
// PopupEvent_Action when no handler takes it. Answers the read-only
// property "text".
#include <memory>
#include <string>
#include <vector>

#include "korvel/views/KV2View.h"

namespace platform {
class MenuItem;
}

class KV2PopupMenuView : public KV2View {
public:
    std::string Caption;     // AutoSizeForText adds its width
    bool DownFrame = false;  // the menu is open (pressed look)
    bool MouseWithin = false;
    std::shared_ptr<platform::MenuItem> ActionMenu;
    std::string Text;        // the current value

    void Event_Resized(const std::shared_ptr<KV2Rect>&) override {}
    bool Event_PaintRect(const std::shared_ptr<KV2Graphics>& graphics, const std::shared_ptr<KV2Rect>& rect) override;
    // Pops the menu up and delivers the choice; always true. Needs a host.
    bool Event_MouseDown(int32_t x, int32_t y) override;
    bool Event_PropertyGet(const KV2PropertyKeys& keys, const std::shared_ptr<platform::Dictionary>& reply) override;
    bool Event_PropertyCheck(const KV2PropertyKeys& keys) override;
    // At least 22 high, and wide enough that the theme draws the widest
    // item whole beside its arrows, plus the Caption's width (the host is
    // not told).
    virtual void AutoSizeForText();
    // Appends the text; the tag is not kept.
    virtual void AddRow(const std::string& text, const platform::Variant& tag);

    // An item was chosen and no 'mact' handler took it.
    virtual void PopupEvent_Action(const std::shared_ptr<platform::MenuItem>&) {}

    // The item texts, in the order added.
    const std::vector<std::string>& Items() const { return mItem; }

private:
    void deliver(const std::shared_ptr<platform::MenuItem>& chosen);

    std::vector<std::string> mItem;
};
