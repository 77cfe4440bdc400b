/*
 * Lays out four tagged hot spots along the bar through Axis and turns presses, drags and arrow
 * actions into a value between mMinimum and mMaximum. ArrangeSpots reruns after each change of the
 * value: it places the arrows at the ends and the track between them, and thumbSpan places the
 * thumb on the track. dragThumb inverts that mapping. mThumbDownOffset and the two microsecond
 * fields carry a press's state into the drags that follow it. A change refreshes when SelfRefresh
 * is set and goes out through report.
 */
#include "korvel/views/KV2ScrollbarView.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "korvel/core/KV2EventHandlerTable.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2TagRect.h"
#include "korvel/views/Korvel2Theme.h"
#include "platform/Exceptions.h"
#include "platform/Microseconds.h"
#include "platform/Text.h"

namespace {

// Starts 16 square; ArrangeSpots gives it its real place.
std::shared_ptr<KV2TagRect> spot16(const char* tag) {
    auto spot = std::make_shared<KV2TagRect>(0, 0, 16, 16);
    spot->Tag = tag;
    return spot;
}

// A quotient whose divisor is 0 (an empty range, or a thumb that fills the
// track) counts as 0, so the thumb stays at the start of the track and a
// thumb drag gives the minimum, rather than an infinite or NaN place.
double divide(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

// High is tested first, so if low exceeds high the result is low.
int32_t clampTo(int64_t value, int32_t low, int32_t high) {
    if (value > high) value = high;
    if (value < low) value = low;
    return static_cast<int32_t>(value);
}

}  // namespace

// The bar's orientation as an axis: "along" is the direction the bar
// scrolls in (down a vertical bar, right along a horizontal one), "across"
// the other. Every spot spans the bar across, so the layout and the pointer
// are read along the axis alone, one formula for both orientations.
class KV2ScrollbarView::Axis {
public:
    // Orientation 0 is vertical, 1 horizontal; any other has no axis.
    static std::optional<Axis> of(int32_t orientation);

    int32_t along(int32_t x, int32_t y) const { return mVertical ? y : x; }
    int32_t start(const KV2Rect& rect) const { return mVertical ? rect.top : rect.left; }
    // A writable reference, so dragThumb can move the thumb's start in place.
    int32_t& start(KV2Rect& rect) const { return mVertical ? rect.top : rect.left; }
    int32_t length(const KV2Rect& rect) const { return mVertical ? rect.height : rect.width; }
    // From start, length long along the axis, across the whole bar.
    KV2Rect span(int32_t start, int32_t length, const KV2Rect& bar) const {
        return mVertical ? KV2Rect(0, start, bar.width, length) : KV2Rect(start, 0, length, bar.height);
    }

private:
    explicit Axis(bool vertical) : mVertical(vertical) {}
    bool mVertical;
};

std::optional<KV2ScrollbarView::Axis> KV2ScrollbarView::Axis::of(int32_t orientation) {
    if (orientation != 0 && orientation != 1) return std::nullopt;
    return Axis(orientation == 0);
}

void KV2ScrollbarView::Event_Created() {
    mValue = 0;
    mMaximum = 100;
    // The track is laid out before the thumb in ArrangeSpots' pass, so thumbSpan reads the track
    // as this pass has already placed it.
    for (const char* tag : {"track", "decrement", "increment", "thumb"}) HotSpot->push_back(spot16(tag));
    ArrangeSpots();
}

std::string KV2ScrollbarView::tagOf(const std::shared_ptr<KV2Rect>& spot) const {
    auto tagged = std::dynamic_pointer_cast<KV2TagRect>(spot);
    // A plain rectangle or an object tag yields an empty string, which matches no tag, so such a
    // spot is left where it is.
    if (!tagged || tagged->Tag.IsObject()) return {};
    return tagged->Tag.StringValue();
}

void KV2ScrollbarView::ArrangeSpots() {
    const auto axis = Axis::of(Orientation);
    if (!axis) return;
    if (!HotSpot) throw platform::NilObjectException("The view has no hot spot list.");
    const KV2Rect bar = *frame();
    const int32_t barLength = axis->length(bar);
    auto track = FindHotSpotWithTag("track");
    for (const auto& spot : *HotSpot) {
        const std::string tag = tagOf(spot);
        // For a bar 132 long: decrement from 0 and increment from 116, both 16 long, and the track
        // from 16 with length 100. A bar under 32 long gives the track a negative length.
        if (tag == "decrement") *spot = axis->span(0, 16, bar);
        else if (tag == "increment") *spot = axis->span(platform::WrapSub32(barLength, 16), 16, bar);
        else if (tag == "track") *spot = axis->span(16, platform::WrapSub32(barLength, 32), bar);
        else if (tag == "thumb") *spot = thumbSpan(*axis, track, bar);
    }
}

KV2Rect KV2ScrollbarView::thumbSpan(const Axis& axis, const std::shared_ptr<KV2Rect>& track, const KV2Rect& bar) const {
    if (!track) throw platform::NilObjectException("The scroll bar has no track.");
    const double T = axis.length(*track);
    const double S = axis.start(*track);
    const double range = static_cast<double>(mMaximum) - mMinimum;
    // The thumb takes the share page / (range + page) of the track, at least 16 and at most the
    // whole track: range 80, page 20 and track 100 give 20.
    const double length = std::min(T, std::max(16.0, divide(T * mPageStep, range + mPageStep)));
    const int32_t thumbLength = platform::ToInt32(length);
    // Maps mMinimum to the track start and mMaximum to its end less the thumb: track from 16,
    // thumb 20, range 80 and value 40 give 16 + 80 / 80 * 40 = 56.
    const int32_t position =
        platform::ToInt32(S + divide(T - thumbLength, range) * (static_cast<double>(mValue) - mMinimum));
    return axis.span(position, thumbLength, bar);
}

void KV2ScrollbarView::ButtonEvent_Open() { ArrangeSpots(); }
void KV2ScrollbarView::Event_Resized(const std::shared_ptr<KV2Rect>&) { ArrangeSpots(); }
void KV2ScrollbarView::Event_Resizing(const std::shared_ptr<KV2Rect>&) { ArrangeSpots(); }

bool KV2ScrollbarView::Event_PaintRect(const std::shared_ptr<KV2Graphics>& graphics, const std::shared_ptr<KV2Rect>&) {
    return Korvel2Theme::KV2Theme_DrawPart(graphics, "scroll_bar", 0, KV2MakeThemeParams({self()}));
}

void KV2ScrollbarView::report() {
    if (!EventHandlerTable) throw platform::NilObjectException("The view was released.");
    // Sent whether or not the value moved; the handler's answer is ignored.
    EventHandlerTable->triggerHandler(KV2Codes::actn, self(), Korvel2Utilities::KV2MakeDictionary({KV2Codes::valu, mValue}));
}

int32_t KV2ScrollbarView::stepDown(int32_t step) const {
    return static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(mValue) - step, mMinimum));
}

int32_t KV2ScrollbarView::stepUp(int32_t step) const {
    return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(mValue) + step, mMaximum));
}

int32_t KV2ScrollbarView::sideOfThumb(int32_t x, int32_t y) const {
    auto thumb = FindHotSpotWithTag("thumb");
    if (!thumb) throw platform::NilObjectException("The scroll bar has no thumb.");
    const auto axis = Axis::of(Orientation);
    if (!axis) return 0;
    // In 64 bits so start plus length cannot overflow below.
    const int64_t at = axis->along(x, y);
    const int64_t start = axis->start(*thumb);
    if (at < start) return -1;
    if (at > start + axis->length(*thumb)) return 1;
    return 0;
}

void KV2ScrollbarView::pageTowards(int32_t side) {
    mValue = side < 0 ? stepDown(mPageStep) : stepUp(mPageStep);
}

bool KV2ScrollbarView::repeatDue() {
    const double now = platform::Microseconds();
    // Needs strictly more than the delay since the last repeat, and is only checked when a drag
    // event arrives.
    if (!(now - mLastMicroseconds > mCurrentMouseDownRepeatMicroseconds)) return false;
    mLastMicroseconds = now;
    // From the 400000 microseconds set at the press: 400000, 200000, 100000 and so on, down to a
    // floor of 1.
    mCurrentMouseDownRepeatMicroseconds = std::max(1.0, mCurrentMouseDownRepeatMicroseconds / 2.0);
    return true;
}

bool KV2ScrollbarView::ButtonEvent_MouseDown(int32_t x, int32_t y, const std::shared_ptr<KV2Rect>& hotSpot) {
    mCurrentMouseDownRepeatMicroseconds = 400000;
    mLastMicroseconds = platform::Microseconds();
    const std::string tag = tagOf(hotSpot);
    if (tag == "thumb") {
        const auto axis = Axis::of(Orientation);
        // Keeps the grabbed point of the thumb under the pointer while dragging.
        if (axis) mThumbDownOffset = platform::WrapSub32(axis->along(x, y), axis->start(*hotSpot));
        // The press alone leaves the value as it is; only drags move it.
        return true;
    }
    // Arrow presses change nothing here; ButtonEvent_Action takes their step.
    if (tag != "track") return false;
    // The press decides the direction of the whole hold: the track then
    // pages only while the pointer stays on this side of the thumb.
    const int32_t side = sideOfThumb(x, y);
    // A press on the thumb's own extent pages nothing and leaves mThumbDownOffset as it was.
    if (side != 0) {
        pageTowards(side);
        mThumbDownOffset = side;
    }
    ArrangeSpots();
    // Reported even when the press did not page.
    report();
    if (SelfRefresh) refresh();
    return false;
}

void KV2ScrollbarView::ButtonEvent_MouseDrag(int32_t x, int32_t y, const std::shared_ptr<KV2Rect>&) {
    // The pressed hot spot decides; a drag without one changes nothing.
    const std::string tag = tagOf(DownFrame);
    if (tag.empty()) return;
    // The thumb follows every move; any other spot acts as its hold repeats.
    if (tag != "thumb" && !repeatDue()) return;
    // Kept so that refresh and report follow only a real change.
    const int32_t old = mValue;
    // Value limits the result to the range and lays the spots out again.
    if (tag == "decrement") Value(true, stepDown(mLineStep));
    else if (tag == "increment") Value(true, stepUp(mLineStep));
    else if (tag == "thumb") dragThumb(x, y);
    else if (tag == "track") holdTrack(x, y);
    if (mValue != old) {
        if (SelfRefresh) refresh();
        report();
    }
}

void KV2ScrollbarView::dragThumb(int32_t x, int32_t y) {
    const auto axis = Axis::of(Orientation);
    if (!axis) return;
    auto track = FindHotSpotWithTag("track");
    if (!track) throw platform::NilObjectException("The scroll bar has no track.");
    // Sets the thumb's start straight from the pointer, less the grab offset; the rearrange inside
    // Value then snaps it back to the place of the rounded value.
    int32_t& place = axis->start(*DownFrame);
    place = platform::WrapSub32(axis->along(x, y), mThumbDownOffset);
    const double T = axis->length(*track);
    const double S = axis->start(*track);
    const double length = axis->length(*DownFrame);
    const double range = static_cast<double>(mMaximum) - mMinimum;
    // The inverse of thumbSpan: place 56 on the same track gives (56 - 16) / (80 / 80) + 0 = 40.
    const double value = divide(place - S, divide(T - length, range)) + mMinimum;
    // Nearest integer, halves away from zero, saturated like every
    // real-to-integer conversion of the framework.
    Value(true, platform::ToInt32(std::round(value)));
}

void KV2ScrollbarView::holdTrack(int32_t x, int32_t y) {
    const int32_t side = sideOfThumb(x, y);
    // Pages only while the pointer stays on the side the press chose; once the thumb reaches the
    // pointer, side becomes 0 and paging stops.
    if (side != 0 && side == mThumbDownOffset) pageTowards(side);
    ArrangeSpots();
}

bool KV2ScrollbarView::ButtonEvent_ShouldDeliverMouseDrag(const std::shared_ptr<KV2Rect>& hotSpot) {
    return tagOf(hotSpot) == "thumb";
}

void KV2ScrollbarView::ButtonEvent_Action(const std::shared_ptr<KV2Rect>& hotSpot, int32_t, int32_t) {
    const std::string tag = tagOf(hotSpot);
    // Track and thumb are handled by the mouse-down and drag paths instead.
    if (tag == "decrement") mValue = stepDown(mLineStep);
    else if (tag == "increment") mValue = stepUp(mLineStep);
    else return;
    ArrangeSpots();
    report();
    if (SelfRefresh) refresh();
}

void KV2ScrollbarView::Value(bool rearrange, int32_t value) {
    // Stored within the range; with mMinimum above mMaximum the minimum wins.
    mValue = clampTo(value, mMinimum, mMaximum);
    if (rearrange) ArrangeSpots();
}

void KV2ScrollbarView::Maximum(bool rearrange, int32_t value) {
    // Does not limit the current value again.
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
