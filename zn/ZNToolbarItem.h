#pragma once
// One button of a ZNToolbar: identifier, label, help tag, enabled flag, its
// left edge in the toolbar, and a normal icon from which the pressed and the
// disabled icons are made on first use and then kept.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Picture.h"

// Display modes of a toolbar's items.
constexpr int32_t DisplayIconAndLabel = 1;
constexpr int32_t DisplayIconOnly = 2;
constexpr int32_t DisplayLabelOnly = 3;
constexpr int32_t DisplaySmallIcon = 4;

// Item states; also the indexes of the icons in mIcon.
constexpr int32_t ItemNormal = 0;
constexpr int32_t ItemPressed = 1;
constexpr int32_t ItemDisabled = 2;

class ZNToolbarItem {
public:
    virtual ~ZNToolbarItem() = default;

    int32_t Left = 0;
    std::string Label;
    bool Enabled = false;
    int32_t StandardWidth = 0;  // kept for completeness; nothing reads it
    std::string identifier;
    std::string HelpTag;

    virtual int32_t WidthForDisplayMode(int32_t mode);
    // Draws the item at Left into g. An item without a normal icon (its
    // bundle picture was missing) or closed draws its label only.
    virtual void Draw(platform::Graphics& g, int32_t state, int32_t mode);
    // The normal icon; nil also drops the pressed and disabled icons.
    virtual void setIcon(const std::shared_ptr<platform::Picture>& picture);
    virtual void CreateDisabledIcon(const std::shared_ptr<platform::Picture>& picture);
    virtual void CreatePressedIcon(const std::shared_ptr<platform::Picture>& picture);
    // Removes every icon entry.
    virtual void Close();

protected:
    // New 32 x 32 pictures made from the given icon.
    virtual std::shared_ptr<platform::Picture> DrawDisabled(const std::shared_ptr<platform::Picture>& picture);
    virtual std::shared_ptr<platform::Picture> DrawPressed(const std::shared_ptr<platform::Picture>& picture);

    // Index 0 normal, 1 pressed, 2 disabled; entry 3 unused.
    std::vector<std::shared_ptr<platform::Picture>> mIcon =
        std::vector<std::shared_ptr<platform::Picture>>(4);
};
