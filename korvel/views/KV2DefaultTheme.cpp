/*
 * Draws Korvel's standard controls for the default theme. Event_PerformDrawPart maps a part name
 * to one drawing method and unpacks its positional parameters. Each method paints onto the view's
 * KV2Graphics and answers true when it handled the part. Push buttons and popup menus are composed
 * on a separate face picture: masked to a rounded rectangle, filled with a gradient and given
 * their text, then copied onto the target and outlined. Check boxes and radio buttons share one
 * lazily made box picture whose mask is reshaped for each style. Scroll bars and colour buttons
 * draw straight onto the target from their hot spots and frame.
 */
#include "korvel/views/KV2DefaultTheme.h"

#include <algorithm>
#include <cmath>

#include "korvel/core/KV2Rect.h"
#include "korvel/core/KV2TagRect.h"
#include "korvel/views/KV2Graphics.h"
#include "korvel/views/KV2PopupMenuView.h"
#include "korvel/views/KV2PushButtonView.h"
#include "korvel/views/KV2ScrollbarView.h"
#include "korvel/views/KV2StateButtonView.h"
#include "platform/Dictionary.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/Text.h"
#include "zn/KV2Gradient.h"

using platform::Variant;

namespace {

// Gradient end colours for the face states; each draw method picks one top/bottom pair and the
// matching text colour from these.
constexpr uint32_t kFaceTop = 0xFEFEFE, kFaceBottom = 0xD7D7D7;
constexpr uint32_t kPressedTop = 0xB9B9B9, kPressedBottom = 0x797979;
constexpr uint32_t kDisabledTop = 0xFEFEFE, kDisabledBottom = 0xEEEEEE;
constexpr uint32_t kOutline = 0xADADAD;
constexpr uint32_t kTextNormal = 0x111111, kTextPressed = 0xEEEEEE, kTextDisabled = 0xBBBBBB;
constexpr uint32_t kDot = 0x444444;
constexpr uint32_t kThumbOutline = 0x555555;
// kCorner is passed as both the corner width and height of the face mask and its outline; kBox is
// the side length of the shared box picture.
constexpr int32_t kCorner = 22;
constexpr int32_t kBox = 13;

// Turns a nil graphics into a NilObjectException with a message rather than a null dereference;
// the template below does the same for any other object, without a message.
KV2Graphics& use(const std::shared_ptr<KV2Graphics>& graphics) {
    if (!graphics) throw platform::NilObjectException("No graphics to draw on.");
    return *graphics;
}

template <class T>
T& use(const std::shared_ptr<T>& object) {
    if (!object) throw platform::NilObjectException();
    return *object;
}

// Paints rows 0 .. rows-1 of a picture's graphics from top to bottom.
void paintRows(platform::Graphics& g, int32_t width, int32_t rows, uint32_t top, uint32_t bottom) {
    // One horizontal line is drawn per colour the ramp returns, row i in colour i, from x 0 to
    // width.
    KV2Gradient ramp;
    ramp.StartColor = top;
    ramp.EndColor = bottom;
    const auto colours = ramp.Steps(rows);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        g.ForeColor(colours[i]);
        const int row = static_cast<int>(i);
        g.DrawLine(0, row, width, row);
    }
}

// A face picture of the target's size: masked to the rounded rectangle,
// painted with the gradient on every row but the last (which lies under
// the outline). The text goes on through the face graphics.
struct Face {
    std::shared_ptr<platform::Picture> picture;
    std::shared_ptr<KV2Graphics> graphics;
};

Face makeFace(KV2Graphics& target, uint32_t top, uint32_t bottom) {
    Face face;
    // The face has the target's full size, so copying it at 0,0 covers the whole view.
    face.picture = platform::Picture::NewPicture(target.Width, target.Height, 32);
    if (!face.picture) throw platform::NilObjectException("No face picture can be made for this size.");
    // The mask is cleared first and then filled with the rounded rectangle, which limits what
    // shows of the picture to the rounded shape.
    auto mask = face.picture->Mask(true)->Graphics();
    mask->ClearRect(0, 0, target.Width, target.Height);
    mask->FillRoundRect(0, 0, target.Width, target.Height, kCorner, kCorner);
    face.graphics = std::make_shared<KV2Graphics>(face.picture->Graphics());
    KV2Gradient ramp;
    ramp.StartColor = top;
    ramp.EndColor = bottom;
    // Height - 1 steps: for a height of 22, rows 0 to 20 get the ramp and row 21 stays unpainted.
    const auto colours = ramp.Steps(platform::WrapSub32(face.graphics->Height, 1));
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const int32_t row = static_cast<int32_t>(i);
        face.graphics->ForeColor(colours[i]);
        face.graphics->DrawLine(0, row, face.graphics->Width, row);
    }
    return face;
}

void finishFace(KV2Graphics& target, const Face& face) {
    target.DrawPicture(face.picture, 0, 0, -1, -1, -1, -1, -1, -1);
    // The outline is drawn on the target after the picture, so it lies on top of the face's edge.
    target.ForeColor(kOutline);
    target.DrawRoundRect(0, 0, face.graphics->Width, face.graphics->Height, kCorner, kCorner);
}

// A hot spot's tag as text; a tag that has no text form reads as empty.
std::string tagText(const KV2TagRect& spot) {
    // An object tag yields empty text and so never matches a part name such as "label" or "thumb".
    return spot.Tag.IsObject() ? std::string() : spot.Tag.StringValue();
}

const KV2TagRect& asTagRect(const std::shared_ptr<KV2Rect>& spot) {
    if (!spot) throw platform::NilObjectException("A hot spot is nil.");
    auto* tagged = dynamic_cast<const KV2TagRect*>(spot.get());
    // Drawing places parts by tag, so an untagged rectangle raises here, whereas KV2ButtonView's
    // tag search just skips it.
    if (!tagged) throw platform::TypeMismatchException("A hot spot is not a tagged rectangle.");
    return *tagged;
}

std::shared_ptr<platform::Picture>& boxPicture() {
    // A function-local static shared by every theme instance; it is made on the first state button
    // draw and reused afterwards.
    static std::shared_ptr<platform::Picture> cpic;
    return cpic;
}

}  // namespace

// Nil until DrawStateButton has run at least once.
std::shared_ptr<platform::Picture> KV2DefaultTheme::SharedBoxPicture() {
    return boxPicture();
}

bool KV2DefaultTheme::Event_PerformDrawPart(const std::shared_ptr<KV2Graphics>& graphics, const std::string& part,
                                            int32_t, const KV2ThemeParams& params) {
    // Parameters are read by position; each part fixes the type of every index, and
    // ObjectValueChecked raises when an entry holds a different object type.
    auto param = [&](int32_t index) { return getParam(params, index); };
    if (part == "push_button") {
        return DrawPushButton(graphics, param(0).ObjectValueChecked<KV2PushButtonView>(),
                              param(1).ObjectValueChecked<KV2Rect>(), param(2).BooleanValue());
    }
    if (part == "checkbox" || part == "radio_button") {
        auto view = param(0).ObjectValueChecked<KV2StateButtonView>();
        // The hot spots arrive as a rectangle-set dictionary and are turned back into a list, so
        // they are drawn in the dictionary's key order.
        const auto spots = Korvel2Utilities::KV2RectListFromDictionary(param(1).ObjectValueChecked<platform::Dictionary>());
        return DrawStateButton(graphics, view, &spots, param(2).StringValue(), param(3).IntegerValue(),
                               param(4).IntegerValue(), param(5).ObjectValueChecked<KV2Rect>(), param(6).BooleanValue());
    }
    if (part == "popup_menu") {
        return DrawPopupMenu(graphics, param(0).ObjectValueChecked<KV2PopupMenuView>(), param(1).BooleanValue(),
                             param(2).BooleanValue());
    }
    if (part == "scroll_bar") return DrawScrollbar(graphics, param(0).ObjectValueChecked<KV2ScrollbarView>());
    if (part == "std_colrbtn") {
        // The colour arrives as a 64-bit integer; the mask keeps only the low 24 bits, so
        // 0xFF123456 draws as 0x123456.
        return DrawColorButton(graphics, param(0).ObjectValueChecked<KV2Rect>(),
                               static_cast<uint32_t>(param(1).Int64Value()) & 0xFFFFFF);
    }
    // An unknown part name answers false and draws nothing.
    return false;
}

bool KV2DefaultTheme::DrawPushButton(const std::shared_ptr<KV2Graphics>& graphics,
                                     const std::shared_ptr<KV2PushButtonView>& view,
                                     const std::shared_ptr<KV2Rect>& downFrame, bool mouseWithin) {
    auto& button = use(view);
    auto& target = use(graphics);
    uint32_t top = kFaceTop, bottom = kFaceBottom, text = kTextNormal;
    // Disabled takes priority over pressed. The pressed colours need both a pressed hot spot and
    // the pointer inside it.
    if (!button.Enabled) {
        top = kDisabledTop;
        bottom = kDisabledBottom;
        text = kTextDisabled;
    } else if (downFrame && mouseWithin) {
        top = kPressedTop;
        bottom = kPressedBottom;
        text = kTextPressed;
    }
    Face face = makeFace(target, top, bottom);
    target.TextFont("System");
    // The same font and size go on both the target and the face, so text measured on the target
    // matches text drawn on the face.
    target.TextSize(0);
    face.graphics->TextFont("System");
    face.graphics->TextSize(0);
    const double viewWidth = button.width();
    const double viewHeight = button.height();
    // The baseline centres the line box vertically: height 22, text height 16 and ascent 12 give y
    // = 11 - 8 + 12 = 15.
    const int32_t y = platform::ToInt32(viewHeight / 2.0 - target.TextHeight() / 2.0 + target.TextAscent());
    // Horizontal centring clamped at 0: width 80 and string width 50 give x = 15, while text wider
    // than the button starts at the left edge.
    const int32_t x = platform::ToInt32(std::max(0.0, viewWidth / 2.0 - target.StringWidth(button.text) / 2.0));
    face.graphics->ForeColor(text);
    // The text goes into the face picture, so the rounded mask clips it too.
    face.graphics->DrawString(button.text, x, y, button.width(), true);
    finishFace(target, face);
    return true;
}

bool KV2DefaultTheme::DrawPopupMenu(const std::shared_ptr<KV2Graphics>& graphics,
                                    const std::shared_ptr<KV2PopupMenuView>& view, bool down, bool mouseWithin) {
    auto& popup = use(view);
    auto& target = use(graphics);
    const bool pressed = down && mouseWithin;
    Face face = makeFace(target, pressed ? kPressedTop : kFaceTop, pressed ? kPressedBottom : kFaceBottom);
    auto& fg = *face.graphics;
    const double viewHeight = popup.height();
    // Measures on the face graphics, whose font is not set here, unlike the push button path.
    const int32_t y = platform::ToInt32(viewHeight / 2.0 - fg.TextHeight() / 2.0 + fg.TextAscent());
    const uint32_t text = pressed ? kTextPressed : kTextNormal;
    fg.ForeColor(text);
    // The text starts at PopupTextLeft and is wrapped to the view width less PopupTextInsets.
    fg.DrawString(popup.Text, PopupTextLeft, y, platform::WrapSub32(popup.width(), PopupTextInsets), true);
    const double height = target.Height;
    // The arrows' x is frame width - target height + 7: a 100 by 22 popup places them at x 85.
    const int32_t arrowX = platform::WrapAdd32(platform::WrapSub32(popup.frame()->width, target.Height), 7);
    // Two arrows stacked around the middle, using direction codes 1 and 0 as in the scroll bar
    // (up, down). The first starts at height/2 - 7 and the second at height/2 + 1, so y 4 and 12
    // at height 22.
    fg.FillArrow(arrowX, platform::ToInt32(height / 2.0 - 7), 6, 5, 1);
    fg.FillArrow(arrowX, platform::ToInt32(height / 2.0 + 1), 6, 5, 0);
    finishFace(target, face);
    return true;
}

int32_t KV2DefaultTheme::PopupWidthForText(double textWidth, int32_t height) {
    // The text needs its whole (rounded-up) width inside the wrap width,
    // and must end where the arrows begin (height - 7 from the right edge;
    // the same as the inset at the standard height of 22).
    const double rightInset = std::max<double>(PopupTextInsets - PopupTextLeft, double(height) - 7.0);
    // Negative widths count as 0 and fractions round up, so 40.2 needs 41 pixels plus both insets.
    // At height 30 the right inset becomes 23 whenever that exceeds PopupTextInsets -
    // PopupTextLeft.
    return platform::ToInt32(std::ceil(std::max(0.0, textWidth)) + PopupTextLeft + rightInset);
}

bool KV2DefaultTheme::DrawStateButton(const std::shared_ptr<KV2Graphics>& graphics,
                                      const std::shared_ptr<KV2StateButtonView>&,
                                      const Korvel2Utilities::RectList* hotSpots, const std::string& label,
                                      int32_t style, int32_t value, const std::shared_ptr<KV2Rect>& downFrame,
                                      bool mouseWithin) {
    // The box picture is painted once; later draws only rewrite its mask.
    auto& cpic = boxPicture();
    if (!cpic) {
        cpic = platform::Picture::NewPicture(kBox, kBox, 32);
        if (!cpic) throw platform::NilObjectException("No box picture can be made.");
        paintRows(*cpic->Graphics(), kBox, kBox, kFaceTop, kFaceBottom);
    }
    auto& target = use(graphics);
    target.ForeColor(0x000000);
    // With no hot spot list, only the picture setup and colour change happen, and the call still
    // answers true.
    if (!hotSpots) return true;
    const bool pressed = downFrame && mouseWithin;
    for (const auto& entry : *hotSpots) {
        const KV2TagRect& spot = asTagRect(entry);
        const int32_t l = spot.left, t = spot.top, w = spot.width, h = spot.height;
        const std::string tag = tagText(spot);
        if (tag == "label") {
            target.TextFont("System");
            target.TextSize(0);
            target.ForeColor(kTextNormal);
            target.DrawString(label, l, platform::WrapAdd32(t, target.TextAscent()), -1, false);
            continue;
        }
        // Only "label" and "picture" spots draw. The box is drawn only for style 0 (square) or 1
        // (oval); other tags and styles are skipped.
        if (tag != "picture" || (style != 0 && style != 1)) continue;
        // The mask is reshaped before every copy because the picture is shared. Style 0 shows the
        // whole square; style 1 clears it and shows only the inscribed oval.
        auto mask = cpic->Mask(true)->Graphics();
        if (style == 0) {
            mask->FillRect(0, 0, kBox, kBox);
        } else {
            mask->ClearRect(0, 0, kBox, kBox);
            mask->FillOval(0, 0, kBox, kBox);
        }
        target.DrawPicture(cpic, l, t, -1, -1, -1, -1, -1, -1);
        target.ForeColor(kOutline);
        const int32_t l1 = platform::WrapAdd32(l, 1), t1 = platform::WrapAdd32(t, 1);
        const int32_t w2 = platform::WrapSub32(w, 2), h2 = platform::WrapSub32(h, 2);
        if (style == 0) {
            target.DrawRect(l, t, w, h);
            // The pressed mark is an outline inset by one pixel. It depends on any pressed spot
            // with the pointer inside, not on which spot was pressed.
            if (pressed) target.DrawRect(l1, t1, w2, h2);
            if (value != 0) {
                target.ForeColor(kTextNormal);
                // The pen size is pushed and popped around the check mark so the 2-pixel pen does
                // not carry into later drawing.
                target.PushPenSize(2, 2);
                // The check mark runs from (l+3, t+3) to a point one pixel below the centre, then
                // to (l+w-1, t-1). For a 14-pixel box at 0,0 that is (3,3), (7,8), (13,-1).
                const int32_t cx = platform::ToInt32(l + w / 2.0);
                const int32_t cy = platform::ToInt32(t + h / 2.0 + 1);
                target.DrawLine(platform::WrapAdd32(l, 3), platform::WrapAdd32(t, 3), cx, cy);
                target.DrawLine(cx, cy, platform::WrapSub32(platform::WrapAdd32(l, w), 1), platform::WrapSub32(t, 1));
                target.PopPenSize();
            }
        } else {
            target.DrawOval(l, t, w, h);
            if (pressed) target.DrawOval(l1, t1, w2, h2);
            if (value != 0) {
                target.ForeColor(kDot);
                // The dot is inset three pixels on every side, so a 13-pixel oval gets a 7-pixel
                // dot.
                target.FillOval(platform::WrapAdd32(l, 3), platform::WrapAdd32(t, 3), platform::WrapSub32(w, 6),
                                platform::WrapSub32(h, 6));
            }
        }
    }
    return true;
}

bool KV2DefaultTheme::DrawScrollbar(const std::shared_ptr<KV2Graphics>& graphics,
                                    const std::shared_ptr<KV2ScrollbarView>& view) {
    auto& bar = use(view);
    auto& target = use(graphics);
    // Orientation 0 draws the gradients with across set and gives up/down arrows; orientation 1
    // gives left/right arrows.
    const bool across = bar.Orientation == 0;
    target.FillGradientRect(0, 0, target.Width, target.Height, 0xFEFEFE, 0xD7D7D7, across);
    if (!bar.HotSpot) return true;
    for (const auto& entry : *bar.HotSpot) {
        const KV2TagRect& spot = asTagRect(entry);
        const int32_t l = spot.left, t = spot.top, w = spot.width, h = spot.height;
        const int32_t l1 = platform::WrapAdd32(l, 1), t1 = platform::WrapAdd32(t, 1);
        const int32_t w2 = platform::WrapSub32(w, 2), h2 = platform::WrapSub32(h, 2);
        const std::string tag = tagText(spot);
        if (tag == "decrement" || tag == "increment") {
            target.ForeColor(kOutline);
            target.DrawRect(l, t, w, h);
            target.ForeColor(0x111111);
            const bool decrement = tag == "decrement";
            int32_t direction = -1;
            if (bar.Orientation == 0) direction = decrement ? 1 : 0;       // up / down
            else if (bar.Orientation == 1) direction = decrement ? 2 : 3;  // left / right
            // Any other orientation leaves direction at -1, and the buttons get only their
            // outline.
            if (direction >= 0)
                target.FillArrow(platform::WrapAdd32(l, 5), platform::WrapAdd32(t, 5), 7, 7, direction);
        } else if (tag == "thumb") {
            target.ForeColor(kThumbOutline);
            target.DrawRect(l, t, w, h);
            // Thumb and track insides are filled one pixel inside their outlines, so the outline
            // stays visible.
            target.FillGradientRect(l1, t1, w2, h2, 0xB9B9B9, 0x797979, across);
        } else if (tag == "track") {
            target.ForeColor(kOutline);
            target.DrawRect(l, t, w, h);
            target.FillGradientRect(l1, t1, w2, h2, 0xD7D7D7, 0xFEFEFE, across);
        }
    }
    return true;
}

bool KV2DefaultTheme::DrawColorButton(const std::shared_ptr<KV2Graphics>& graphics,
                                      const std::shared_ptr<KV2Rect>& frame, uint32_t colour) {
    auto& target = use(graphics);
    const auto& box = use(frame);
    // Draws from 0,0 in the view's own coordinates, using only the frame's size and never its
    // position.
    const int32_t w = box.width, h = box.height;
    target.FillGradientRect(0, 0, w, h, 0xFEFEFE, 0xDDDDDD, false);
    target.ForeColor(0x999999);
    target.DrawRect(0, 0, w, h);
    target.ForeColor(0xCCCCCC);
    // A border inset by 3 pixels and a colour fill inset by 4: a 30 by 20 frame shows a 22 by 12
    // swatch.
    target.DrawRect(3, 3, platform::WrapSub32(w, 6), platform::WrapSub32(h, 6));
    target.ForeColor(colour);
    target.FillRect(4, 4, platform::WrapSub32(w, 8), platform::WrapSub32(h, 8));
    return true;
}
