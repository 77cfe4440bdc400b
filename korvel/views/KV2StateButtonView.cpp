/*
 * Lays out a check box or radio button as a picture spot and a label spot, steps an integer value
 * on each action and keeps radio families in step through the default notification center. setup
 * sizes the spots and the view and fixes the range at 0 to 1. ArrangeSpots then places the spots,
 * and it runs again on each resize. Event_Created registers the view as an observer and
 * Event_ViewWillRelease removes it.
 */
#include "korvel/views/KV2StateButtonView.h"

#include <algorithm>

#include "korvel/core/KV2EventHandlerTable.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2Message.h"
#include "korvel/core/KV2NotificationCenter.h"
#include "korvel/core/KV2TagRect.h"
#include "korvel/core/Korvel2Engine.h"
#include "korvel/views/Korvel2Theme.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

using platform::Dictionary;
using platform::Variant;

namespace {

// An empty rectangle; setup gives it its size and ArrangeSpots its place.
std::shared_ptr<KV2TagRect> taggedSpot(const char* tag) {
    auto spot = std::make_shared<KV2TagRect>();
    spot->Tag = tag;
    return spot;
}

bool isString(const Variant& key) { return key.type() == Variant::Type::String; }

}  // namespace

void KV2StateButtonView::Event_Created() {
    HotSpot->push_back(taggedSpot("picture"));
    HotSpot->push_back(taggedSpot("label"));
    ArrangeSpots();
    Korvel2Engine::KV2DefaultNotificationCenter()->addObserver(self(), KV2Codes::kCategoryStateButton,
                                                              KV2Codes::schg);
}

void KV2StateButtonView::setupCheckbox(const std::string& label) { setup(label, 0); }
void KV2StateButtonView::setupRadioButton(const std::string& label) { setup(label, 1); }

void KV2StateButtonView::setup(const std::string& label, int32_t style) {
    if (!HotSpot) throw platform::NilObjectException("The view has no hot spot list.");
    KV2Rect total;
    for (const auto& entry : *HotSpot) {
        if (!entry) throw platform::NilObjectException("A hot spot is nil.");
        auto spot = std::dynamic_pointer_cast<KV2TagRect>(entry);
        if (!spot) throw platform::TypeMismatchException("A state button's hot spot is not a tagged rectangle.");
        // A spot with an object tag is neither sized nor skipped: its current size still counts
        // toward the total.
        const std::string tag = spot->Tag.IsObject() ? std::string() : spot->Tag.StringValue();
        if (tag == "label") {
            Korvel2Engine::KV2AutoSizeRectForString(label, spot, nullptr);
            mLabel = label;
        } else if (tag == "picture") {
            spot->width = 13;
            spot->height = 13;
        }
        // Widths add up in hot-spot order and heights take the largest.
        total.width = platform::WrapAdd32(total.width, spot->width);
        total.height = std::max(total.height, spot->height);
    }
    mStateStyle = style;
    // The 4 is the gap ArrangeSpots leaves between picture and label.
    resize(platform::WrapAdd32(total.width, 4), total.height, false);
    // mValue itself is not reset, so a value set earlier stays.
    mMaximum = 1;
    mMinimum = 0;
    mStep = 1;
    // A radio button announces clicks and never wraps, so clicking one that is on does nothing; a
    // check box wraps from 1 back to 0.
    soloStyle = style == 1;
    wrapValue = style == 0;
    ArrangeSpots();
}

void KV2StateButtonView::ArrangeSpots() {
    auto picture = FindHotSpotWithTag("picture");
    auto label = FindHotSpotWithTag("label");
    if (!picture || !label) throw platform::NilObjectException("A state button needs its picture and label hot spots.");
    const double h = frame()->height;
    // Centred in the view's height: a view 20 high and a label 16 high give 10 - 8 = 2.
    label->top = platform::ToInt32(h / 2.0 - label->height / 2.0);
    label->left = platform::WrapAdd32(picture->width, 4);
    picture->top = platform::ToInt32(h / 2.0 - picture->height / 2.0);
    picture->left = 0;
}

void KV2StateButtonView::Event_Resized(const std::shared_ptr<KV2Rect>&) { ArrangeSpots(); }
void KV2StateButtonView::Event_Resizing(const std::shared_ptr<KV2Rect>&) { ArrangeSpots(); }

bool KV2StateButtonView::Event_PaintRect(const std::shared_ptr<KV2Graphics>& graphics, const std::shared_ptr<KV2Rect>&) {
    // Only styles 0 and 1 have a theme part; any other returns false without drawing.
    const char* part = nullptr;
    if (mStateStyle == 0) part = "checkbox";
    else if (mStateStyle == 1) part = "radio_button";
    else return false;
    auto params = KV2MakeThemeParams({self(), Korvel2Utilities::KV2RectListToDictionary(HotSpot.get()), mLabel,
                                      mStateStyle, mValue, DownFrame, MouseWithin});
    return Korvel2Theme::KV2Theme_DrawPart(graphics, part, 0, params);
}

void KV2StateButtonView::ButtonEvent_Action(const std::shared_ptr<KV2Rect>& hotSpot, int32_t x, int32_t y) {
    // Stepped in 64 bits so a step past the 32-bit limit counts as past the maximum.
    const int64_t next = static_cast<int64_t>(mValue) + mStep;
    // A step past the maximum without wrapValue ends the action: no notification, no handler, no
    // fallback event.
    if (next > mMaximum && !wrapValue) return;
    // Past the maximum wraps to the minimum; below the minimum, as with a negative step, wraps to
    // the maximum.
    if (next > mMaximum) mValue = mMinimum;
    else if (next < mMinimum) mValue = mMaximum;
    else mValue = static_cast<int32_t>(next);
    // Keeps the view alive through the notification and the handler.
    auto keep = self();
    // The family is told before the handler runs, whatever the new value is.
    if (soloStyle)
        Korvel2Engine::KV2DefaultNotificationCenter()->postNotification(keep, KV2Codes::schg,
                                                                        KV2Codes::kCategoryStateButton, nullptr);
    if (!EventHandlerTable) throw platform::NilObjectException("The view was released.");
    auto params = Korvel2Utilities::KV2MakeDictionary({KV2Codes::valu, mValue});
    if (!EventHandlerTable->triggerHandler(KV2Codes::actn, keep, params)) StateButtonEvent_Action(hotSpot, x, y);
}

void KV2StateButtonView::Event_HandleMessage(const std::shared_ptr<KV2Object>& sender,
                                             const std::shared_ptr<KV2Message>& message) {
    // Other categories go to the subclass and are not marked handled here.
    if (message->category != KV2Codes::kCategoryStateButton) {
        StateButtonEvent_HandleMessage(sender, message);
        return;
    }
    if (message->selector == KV2Codes::schg) {
        auto other = std::dynamic_pointer_cast<KV2StateButtonView>(sender);
        // Only a different solo button of the same style and family that is now on turns this one
        // off; this button need not be solo itself.
        if (other && other.get() != this && other->soloStyle && other->stateStyle() == mStateStyle &&
            other->Value() && other->family == family && mValue != 0) {
            mValue = 0;
            refresh();
        }
    }
    // Every state-button message, whatever its selector, is marked handled.
    message->result = Korvel2Engine::Handled;
}

void KV2StateButtonView::Event_ViewWillRelease() {
    Korvel2Engine::KV2DefaultNotificationCenter()->removeObserver(self(), "", 0);
}

bool KV2StateButtonView::Event_PropertyCheck(const KV2PropertyKeys& keys) {
    for (const auto& key : keys) {
        if (!isString(key)) continue;
        const std::string name = key.StringValue();
        if (name != "bool" && name != "int") return false;
    }
    return true;
}

bool KV2StateButtonView::Event_PropertyGet(const KV2PropertyKeys& keys, const std::shared_ptr<Dictionary>& results) {
    for (const auto& key : keys) {
        if (!isString(key)) continue;
        const std::string name = key.StringValue();
        // A false return can come after earlier keys were already written to results.
        if (name != "bool" && name != "int") return false;
        if (!results) throw platform::NilObjectException();
        // "bool" is true whenever the value is off its minimum; "int" is the raw value.
        if (name == "bool") results->Value("bool", Value());
        else results->Value("int", IntegerValue());
    }
    return true;
}

bool KV2StateButtonView::Event_PropertySet(const std::shared_ptr<Dictionary>& values) {
    if (!values) throw platform::NilObjectException();
    for (const auto& key : values->Keys()) {
        if (!isString(key)) continue;
        const std::string name = key.StringValue();
        // "bool" sets the maximum or the minimum; "int" is stored unchecked. Keys applied before
        // an unknown one stay applied when false is returned.
        if (name == "bool") Value(values->Value(key).BooleanValue());
        else if (name == "int") IntegerValue(values->Value(key).IntegerValue());
        else return false;
    }
    return true;
}
