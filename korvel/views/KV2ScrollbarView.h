#pragma once
// Korvel's scroll bar: a button view with four hot spots, "track",
// "decrement", "increment" and "thumb" (in this order, so the arrows and
// the thumb win over the track). Arrow clicks step by the line step, track
// presses page, holding an arrow or the track repeats ever faster, and
// dragging the thumb sets the value from its place. Every change is
// reported to the 'actn' handler with the value under 'valu'. Orientation
// 0 is vertical, 1 horizontal; any other value lays nothing out.
#include <cstdint>
#include <string>

#include "korvel/views/KV2ButtonView.h"

class KV2ScrollbarView : public KV2ButtonView {
public:
    int32_t Orientation = 0;
    bool SelfRefresh = true;  // refresh after a change of the value

    void ButtonEvent_Open() override;
    void Event_Created() override;
    bool Event_PaintRect(const std::shared_ptr<KV2Graphics>& graphics, const std::shared_ptr<KV2Rect>& area) override;
    void ButtonEvent_Action(const std::shared_ptr<KV2Rect>& hotSpot, int32_t x, int32_t y) override;
    void Event_Resized(const std::shared_ptr<KV2Rect>& oldBounds) override;
    void Event_Resizing(const std::shared_ptr<KV2Rect>& proposed) override;
    void ButtonEvent_MouseDrag(int32_t x, int32_t y, const std::shared_ptr<KV2Rect>& hotSpot) override;
    bool ButtonEvent_MouseDown(int32_t x, int32_t y, const std::shared_ptr<KV2Rect>& hotSpot) override;
    // True exactly for the thumb: it follows the pointer anywhere.
    bool ButtonEvent_ShouldDeliverMouseDrag(const std::shared_ptr<KV2Rect>& hotSpot) override;

    // None of these refreshes or reports. Value limits to Minimum..Maximum;
    // the other setters store unchecked. rearrange: lay the hot spots out again.
    virtual int32_t Value() const { return mValue; }
    virtual void Value(bool rearrange, int32_t value);
    virtual int32_t Maximum() const { return mMaximum; }
    virtual void Maximum(bool rearrange, int32_t value);
    virtual void PageStep(bool rearrange, int32_t value);
    virtual int32_t PageStep() const { return mPageStep; }
    virtual int32_t LineStep() const { return mLineStep; }
    virtual void LineStep(bool rearrange, int32_t value);
    virtual int32_t Minimum() const { return mMinimum; }
    virtual void Minimum(bool rearrange, int32_t value);

protected:
    virtual void ArrangeSpots();

    int32_t mValue = 0;
    int32_t mMaximum = 100;
    int32_t mLineStep = 1;
    int32_t mPageStep = 20;
    int32_t mMinimum = 0;
    // Thumb press: pointer distance from the thumb's start; track press:
    // the paging direction (-1 towards the start, +1 towards the end).
    int32_t mThumbDownOffset = 0;
    double mLastMicroseconds = 0;
    double mCurrentMouseDownRepeatMicroseconds = 0;

private:
    // The bar's orientation read as an axis (defined with the code).
    class Axis;

    void report();
    std::string tagOf(const std::shared_ptr<KV2Rect>& spot) const;
    // The thumb's rectangle for the value, on the track as laid out now.
    KV2Rect thumbSpan(const Axis& axis, const std::shared_ptr<KV2Rect>& track, const KV2Rect& bar) const;
    // Where the pointer lies along the bar from the thumb: -1 before it, 1
    // after it, 0 on it (its end included) or when the bar has no orientation.
    int32_t sideOfThumb(int32_t x, int32_t y) const;
    // A page towards that side (-1 or 1).
    void pageTowards(int32_t side);
    // A hold repeats once its delay has passed; each repeat halves the delay.
    bool repeatDue();
    void dragThumb(int32_t x, int32_t y);
    void holdTrack(int32_t x, int32_t y);
    // The value a step towards the start / end, limited to at least the
    // minimum / at most the maximum (computed in 64 bits). The result can
    // still lie outside the range only when the range itself was changed
    // under the value; Value(assign) then limits it.
    int32_t stepDown(int32_t step) const;
    int32_t stepUp(int32_t step) const;
};
