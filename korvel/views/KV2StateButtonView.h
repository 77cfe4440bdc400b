#pragma once
// Korvel's check box (style 0) and radio button (style 1): a button view
// with a 13 x 13 "picture" hot spot and a "label" hot spot sized to its
// text, and an integer value that a click steps between a minimum and a
// maximum. A button whose soloStyle is set announces every stepping click
// through the process's notification center (category "_kv2_statebutton",
// selector 'schg'); every other button of the same style and family that
// is on then turns off. The state is read and written through the property
// protocol under "bool" and "int". A click runs the 'actn' handler with
// the new value under 'valu', or raises StateButtonEvent_Action.
#include <cstdint>
#include <string>

#include "korvel/views/KV2ButtonView.h"

class KV2StateButtonView : public KV2ButtonView {
public:
    int32_t family = 0;      // radio family, process-wide
    bool soloStyle = false;  // announce each stepping click to the family
    bool wrapValue = false;  // a step past the maximum wraps to the minimum

    void Event_Created() override;
    bool Event_PaintRect(const std::shared_ptr<KV2Graphics>& graphics, const std::shared_ptr<KV2Rect>& area) override;
    void Event_Resized(const std::shared_ptr<KV2Rect>& oldBounds) override;
    void Event_Resizing(const std::shared_ptr<KV2Rect>& proposed) override;
    void ButtonEvent_Action(const std::shared_ptr<KV2Rect>& hotSpot, int32_t x, int32_t y) override;
    void Event_ViewWillRelease() override;
    void Event_HandleMessage(const std::shared_ptr<KV2Object>& sender, const std::shared_ptr<KV2Message>& message) override;
    bool Event_PropertyCheck(const KV2PropertyKeys& keys) override;
    bool Event_PropertyGet(const KV2PropertyKeys& keys, const std::shared_ptr<platform::Dictionary>& results) override;
    bool Event_PropertySet(const std::shared_ptr<platform::Dictionary>& values) override;

    virtual void setupCheckbox(const std::string& label);
    virtual void setupRadioButton(const std::string& label);
    virtual int32_t stateStyle() const { return mStateStyle; }

    // ---- events of the state button -----------------------------------------
    // Every message that is not of the state-button category.
    virtual void StateButtonEvent_HandleMessage(const std::shared_ptr<KV2Object>&, const std::shared_ptr<KV2Message>&) {}
    // A stepping click that no 'actn' handler took.
    virtual void StateButtonEvent_Action(const std::shared_ptr<KV2Rect>&, int32_t, int32_t) {}

protected:
    // Picture at the left edge, label 4 pixels to its right, both centred
    // vertically. Without either hot spot: NilObjectException.
    virtual void ArrangeSpots();
    // None of these refreshes, notifies the family or runs a handler.
    virtual bool Value() const { return mValue != mMinimum; }
    virtual int32_t IntegerValue() const { return mValue; }
    virtual void Value(bool on) { mValue = on ? mMaximum : mMinimum; }
    virtual void IntegerValue(int32_t value) { mValue = value; }

    int32_t mValue = 0;
    int32_t mMaximum = 0;
    int32_t mMinimum = 0;
    int32_t mStep = 0;
    std::string mLabel;
    int32_t mStateStyle = 0;

private:
    void setup(const std::string& label, int32_t style);
};
