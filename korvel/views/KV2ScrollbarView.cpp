#include "korvel/views/KV2ScrollbarView.h"

#include <algorithm>
#include <cmath>

#include "korvel/core/KV2EventHandlerTable.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2TagRect.h"
#include "korvel/views/Korvel2Theme.h"
#include "platform/Exceptions.h"
#include "platform/Microseconds.h"
#include "platform/Text.h"

namespace {

std::shared_ptr<KV2TagRect> spot16(const char* tag) {
    auto spot = std::make_shared<KV2TagRect>(0, 0, 16, 16);
    spot->Tag = tag;
    return spot;
}

// A quotient whose divisor is 0 (an empty range, or a thumb that fills the
// track) counts as 0, so the thumb stays at the start of the track and a
// thumb drag gives the minimum, rather than an infinite or NaN place.
double divide(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

int32_t clampTo(int64_t value, int32_t low, int32_t high) {
    if (value > high) value = high;
    if (value < low) value = low;
    return static_cast<int32_t>(value);
}

}  // namespace

void KV2ScrollbarView::Event_Created() {
    mValue = 0;
    mMaximum = 100;
    for (const char* tag : {"track", "decrement", "increment", "thumb"}) HotSpot->push_back(spot16(tag));
    ArrangeSpots();
}

std::string KV2ScrollbarView::tagOf(const std::shared_ptr<KV2Rect>& spot) const {
    auto tagged = std::dynamic_pointer_cast<KV2TagRect>(spot);
    if (!tagged || tagged->Tag.IsObject()) return {};
    return tagged->Tag.StringValue();
}

void KV2ScrollbarView::ArrangeSpots() {
    if (Orientation != 0 && Orientation != 1) return;
    if (!HotSpot) throw platform::NilObjectException("The view has no hot spot list.");
    const bool vertical = Orientation == 0;
    const auto f = frame();
    const int32_t W = f->width;
    const int32_t H = f->height;
    auto track = FindHotSpotWithTag("track");
    for (const auto& spot : *HotSpot) {
        const std::string tag = tagOf(spot);
        if (tag == "decrement") {
            if (vertical) *spot = KV2Rect(0, 0, W, 16);
            else *spot = KV2Rect(0, 0, 16, H);
        } else if (tag == "increment") {
            if (vertical) *spot = KV2Rect(0, platform::WrapSub32(H, 16), W, 16);
            else *spot = KV2Rect(platform::WrapSub32(W, 16), 0, 16, H);
        } else if (tag == "track") {
            if (vertical) *spot = KV2Rect(0, 16, W, platform::WrapSub32(H, 32));
            else *spot = KV2Rect(16, 0, platform::WrapSub32(W, 32), H);
        } else if (tag == "thumb") {
            if (!track) throw platform::NilObjectException("The scroll bar has no track.");
            const double T = vertical ? track->height : track->width;
            const double S = vertical ? track->top : track->left;
            const double range = static_cast<double>(mMaximum) - mMinimum;
            const double length =
                std::min(T, std::max(16.0, divide(T * mPageStep, range + mPageStep)));
            const int32_t thumbLength = platform::ToInt32(length);
            const int32_t position =
                platform::ToInt32(S + divide(T - thumbLength, range) * (static_cast<double>(mValue) - mMinimum));
            if (vertical) *spot = KV2Rect(0, position, W, thumbLength);
            else *spot = KV2Rect(position, 0, thumbLength, H);
        }
    }
}

void KV2ScrollbarView::ButtonEvent_Open() { ArrangeSpots(); }
void KV2ScrollbarView::Event_Resized(const std::shared_ptr<KV2Rect>&) { ArrangeSpots(); }
void KV2ScrollbarView::Event_Resizing(const std::shared_ptr<KV2Rect>&) { ArrangeSpots(); }

bool KV2ScrollbarView::Event_PaintRect(const std::shared_ptr<KV2Graphics>& graphics, const std::shared_ptr<KV2Rect>&) {
    return Korvel2Theme::KV2Theme_DrawPart(graphics, "scroll_bar", 0, KV2MakeThemeParams({self()}));
}

void KV2ScrollbarView::report() {
    if (!EventHandlerTable) throw platform::NilObjectException("The view was released.");
    EventHandlerTable->triggerHandler(KV2Codes::actn, self(), Korvel2Utilities::KV2MakeDictionary({KV2Codes::valu, mValue}));
}

int32_t KV2ScrollbarView::stepDown(int32_t step) const {
    return static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(mValue) - step, mMinimum));
}

int32_t KV2ScrollbarView::stepUp(int32_t step) const {
    return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(mValue) + step, mMaximum));
}

bool KV2ScrollbarView::ButtonEvent_MouseDown(int32_t x, int32_t y, const std::shared_ptr<KV2Rect>& hotSpot) {
    mCurrentMouseDownRepeatMicroseconds = 400000;
    mLastMicroseconds = platform::Microseconds();
    const std::string tag = tagOf(hotSpot);
    if (tag == "thumb") {
        if (Orientation == 0) mThumbDownOffset = platform::WrapSub32(y, hotSpot->top);
        else if (Orientation == 1) mThumbDownOffset = platform::WrapSub32(x, hotSpot->left);
        return true;
    }
    if (tag != "track") return false;
    auto thumb = FindHotSpotWithTag("thumb");
    if (!thumb) throw platform::NilObjectException("The scroll bar has no thumb.");
    const bool vertical = Orientation == 0;
    if (vertical || Orientation == 1) {
        const int64_t at = vertical ? y : x;
        const int64_t start = vertical ? thumb->top : thumb->left;
        const int64_t length = vertical ? thumb->height : thumb->width;
        if (at < start) {
            mValue = stepDown(mPageStep);
            mThumbDownOffset = -1;
        } else if (at > start + length) {
            mValue = stepUp(mPageStep);
            mThumbDownOffset = 1;
        }
    }
    ArrangeSpots();
    report();
    if (SelfRefresh) refresh();
    return false;
}

void KV2ScrollbarView::ButtonEvent_MouseDrag(int32_t x, int32_t y, const std::shared_ptr<KV2Rect>&) {
    // The pressed hot spot decides; a drag without one changes nothing.
    const std::string tag = tagOf(DownFrame);
    if (tag.empty()) return;
    if (tag != "thumb") {
        const double now = platform::Microseconds();
        if (!(now - mLastMicroseconds > mCurrentMouseDownRepeatMicroseconds)) return;
        mLastMicroseconds = now;
        mCurrentMouseDownRepeatMicroseconds = std::max(1.0, mCurrentMouseDownRepeatMicroseconds / 2.0);
    }
    const int32_t old = mValue;
    const bool vertical = Orientation == 0;
    if (tag == "decrement") {
        Value(true, stepDown(mLineStep));
    } else if (tag == "increment") {
        Value(true, stepUp(mLineStep));
    } else if (tag == "thumb") {
        if (vertical || Orientation == 1) {
            auto thumb = DownFrame;
            auto track = FindHotSpotWithTag("track");
            if (!track) throw platform::NilObjectException("The scroll bar has no track.");
            if (vertical) thumb->top = platform::WrapSub32(y, mThumbDownOffset);
            else thumb->left = platform::WrapSub32(x, mThumbDownOffset);
            const double T = vertical ? track->height : track->width;
            const double S = vertical ? track->top : track->left;
            const double place = vertical ? thumb->top : thumb->left;
            const double length = vertical ? thumb->height : thumb->width;
            const double range = static_cast<double>(mMaximum) - mMinimum;
            const double value = divide(place - S, divide(T - length, range)) + mMinimum;
            // Nearest integer, halves away from zero, saturated like every
            // real-to-integer conversion of the framework.
            Value(true, platform::ToInt32(std::round(value)));
        }
    } else if (tag == "track") {
        auto thumb = FindHotSpotWithTag("thumb");
        if (!thumb) throw platform::NilObjectException("The scroll bar has no thumb.");
        if (vertical || Orientation == 1) {
            const int64_t at = vertical ? y : x;
            const int64_t start = vertical ? thumb->top : thumb->left;
            const int64_t length = vertical ? thumb->height : thumb->width;
            if (at < start && mThumbDownOffset == -1) mValue = stepDown(mPageStep);
            else if (at > start + length && mThumbDownOffset == 1) mValue = stepUp(mPageStep);
        }
        ArrangeSpots();
    }
    if (mValue != old) {
        if (SelfRefresh) refresh();
        report();
    }
}

bool KV2ScrollbarView::ButtonEvent_ShouldDeliverMouseDrag(const std::shared_ptr<KV2Rect>& hotSpot) {
    return tagOf(hotSpot) == "thumb";
}

void KV2ScrollbarView::ButtonEvent_Action(const std::shared_ptr<KV2Rect>& hotSpot, int32_t, int32_t) {
    const std::string tag = tagOf(hotSpot);
    if (tag == "decrement") mValue = stepDown(mLineStep);
    else if (tag == "increment") mValue = stepUp(mLineStep);
    else return;
    ArrangeSpots();
    report();
    if (SelfRefresh) refresh();
}

void KV2ScrollbarView::Value(bool rearrange, int32_t value) {
    mValue = clampTo(value, mMinimum, mMaximum);
    if (rearrange) ArrangeSpots();
}

void KV2ScrollbarView::Maximum(bool rearrange, int32_t value) {
    mMaximum = value;
    if (rearrange) ArrangeSpots();
}

void KV2ScrollbarView::Minimum(bool rearrange, int32_t value) {
    mMinimum = value;
    if (rearrange) ArrangeSpots();
}

void KV2ScrollbarView::PageStep(bool rearrange, int32_t value) {
    mPageStep = value;
    if (rearrange) ArrangeSpots();
}

void KV2ScrollbarView::LineStep(bool rearrange, int32_t value) {
    mLineStep = value;
    if (rearrange) ArrangeSpots();
}
