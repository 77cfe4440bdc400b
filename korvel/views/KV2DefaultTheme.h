#pragma once
// Korvel's built-in theme: draws the framework's six parts ("push_button",
// "checkbox", "radio_button", "popup_menu", "scroll_bar", "std_colrbtn")
// in a flat grey look of gradients, one-pixel outlines, rounded faces with
// 22-pixel corners and a shared 13 x 13 gradient box for check boxes and
// radio buttons. Its part information is the built-in "text" defaults.
//
// Parameters are read as the part table gives them: objects by checked
// cast (another class raises TypeMismatchException), texts, numbers and
// Booleans by the variant conversions; a missing or nil object raises
// NilObjectException where it is first used.
#include <cstdint>
#include <memory>
#include <string>

#include "korvel/core/Korvel2Utilities.h"
#include "korvel/views/KV2Theme.h"

class KV2PopupMenuView;
class KV2PushButtonView;
class KV2Rect;
class KV2ScrollbarView;
class KV2StateButtonView;
namespace platform {
class Picture;
}

class KV2DefaultTheme : public KV2Theme {
public:
    KV2DefaultTheme() = default;

    bool Event_PerformDrawPart(const std::shared_ptr<KV2Graphics>& graphics, const std::string& part,
                               int32_t selector, const KV2ThemeParams& params) override;

    // Each draws at the origin of graphics and answers true.
    virtual bool DrawPushButton(const std::shared_ptr<KV2Graphics>& graphics,
                                const std::shared_ptr<KV2PushButtonView>& view,
                                const std::shared_ptr<KV2Rect>& downFrame, bool mouseWithin);
    // hotSpots nil: nothing but the colour is set. The view is not consulted.
    virtual bool DrawStateButton(const std::shared_ptr<KV2Graphics>& graphics,
                                 const std::shared_ptr<KV2StateButtonView>& view,
                                 const Korvel2Utilities::RectList* hotSpots, const std::string& label,
                                 int32_t style, int32_t value, const std::shared_ptr<KV2Rect>& downFrame,
                                 bool mouseWithin);
    virtual bool DrawPopupMenu(const std::shared_ptr<KV2Graphics>& graphics,
                               const std::shared_ptr<KV2PopupMenuView>& view, bool down, bool mouseWithin);
    virtual bool DrawScrollbar(const std::shared_ptr<KV2Graphics>& graphics,
                               const std::shared_ptr<KV2ScrollbarView>& view);
    // The frame gives only the size; the button is drawn at the origin.
    virtual bool DrawColorButton(const std::shared_ptr<KV2Graphics>& graphics,
                                 const std::shared_ptr<KV2Rect>& frame, uint32_t colour);

    // Where the popup menu's text stands: from x = PopupTextLeft with a
    // wrap width of the view's width less PopupTextInsets (longer text is
    // cut with an ellipsis). Its two arrows, 6 wide, stand at x = the
    // view's width - its height + 7.
    static constexpr int32_t PopupTextLeft = 10;
    static constexpr int32_t PopupTextInsets = 25;
    // The smallest popup width at the given height that shows a text of
    // this width (in real pixels) whole and clear of the arrows.
    static int32_t PopupWidthForText(double textWidth, int32_t height);

    // The 13 x 13 box shared by every check box and radio button, made at
    // the first one drawn; nil until then.
    static std::shared_ptr<platform::Picture> SharedBoxPicture();
};
