#pragma once
// A bevel-style push button: a caption (and optionally an icon), a bevel
// size, caption alignment and placement, and the Action event on a click.
// ButtonType 0 is the momentary push button; 1 (toggles) and 2 (sticky)
// keep their Value.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Control.h"

namespace platform {

class Picture;

class BevelButton : public Control {
public:
    BevelButton();
    ~BevelButton() override;

    std::string Caption() const;
    void Caption(const std::string& text);
    int ButtonType() const { return mButtonType; }
    void ButtonType(int type);
    int Bevel() const { return mBevel; }
    void Bevel(int bevel);
    // 0 flush left, 1 flush right, 2 system direction, 3 centre.
    int CaptionAlign() const { return mCaptionAlign; }
    void CaptionAlign(int align);
    // 0 normal, 1 right of icon, 2 left of icon, 3 below, 4 above.
    int CaptionPlacement() const { return mCaptionPlacement; }
    void CaptionPlacement(int placement) { mCaptionPlacement = placement; }
    uint32_t TextColor() const { return mTextColor; }
    void TextColor(uint32_t rgb);
    bool HasBackColor() const { return mHasBackColor; }
    void HasBackColor(bool on);
    uint32_t BackColor() const { return mBackColor; }
    void BackColor(uint32_t rgb);
    // Sticky and toggle buttons: pressed in.
    bool Value() const;
    void Value(bool on);

    // Clicks the button as a user would (raises Action when enabled).
    void Push();

    std::function<void()> Action;
    virtual void Event_Action();

private:
    void ApplyStyle();
    int mButtonType = 0;
    int mBevel = 0;
    int mCaptionAlign = 3;
    int mCaptionPlacement = 1;
    uint32_t mTextColor = 0x000000;
    bool mHasBackColor = false;
    uint32_t mBackColor = 0xFFFFFF;
};

}  // namespace platform
