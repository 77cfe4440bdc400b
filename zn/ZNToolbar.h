#pragma once
// The toolbar control: a row of ZNToolbarItems over a light grey gradient,
// optionally with a grey bottom line. It lays the items out, asks its owner
// which are enabled (ValidateItem), shows the pressed look while the button
// is held over the pressed item, raises Action on a release over it, shows
// the help tag of the item under the mouse and hands contextual clicks to
// its owner.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "zn/ZNToolbarItem.h"

class ZNToolbar : public platform::Canvas {
public:
    ZNToolbar() = default;

    // Events raised to the owner (Open is the control's own Open handler).
    std::function<bool(int32_t)> ContextualMenuClick;
    std::function<bool(const std::shared_ptr<ZNToolbarItem>&)> ValidateItem;
    std::function<void(const std::shared_ptr<ZNToolbarItem>&)> Action;

    // Platform events.
    void Event_MouseMove(int x, int y) override;
    void Event_Close() override;
    void Event_MouseDrag(int x, int y) override;
    void Event_Open() override;
    void Event_MouseUp(int x, int y) override;
    bool Event_MouseDown(int x, int y) override;
    void Event_Paint(platform::Graphics& g) override;

    virtual void AppendItem(const std::shared_ptr<ZNToolbarItem>& item);
    virtual void SetupBorders(const std::string& sides);
    virtual void setDisplayMode(int32_t mode);
    virtual void validateItems();
    virtual void Draw();
    virtual void DrawItem(int32_t index, int32_t state);
    virtual int32_t FindToolAtPoint(int32_t x, int32_t y);
    virtual void setDrawBackground(bool on);
    virtual void performSelector(const std::string& identifier);
    virtual void DrawBkgnd(platform::Graphics& g, int32_t left, int32_t width);
    virtual void DrawBorder(platform::Graphics& g);

    // Read access for the owner and tests.
    const std::vector<std::shared_ptr<ZNToolbarItem>>& Items() const { return mToolList; }
    int32_t MouseDownTool() const { return mMouseDownTool; }

protected:
    std::vector<std::shared_ptr<ZNToolbarItem>> mToolList;
    std::string mBorders;
    int32_t mDisplayMode = 0;
    int32_t mMouseDownTool = -1;
    bool mDontDrawBackground = false;  // set by setDrawBackground; Draw always paints it
    int32_t mDragLastDrawnState = -1000;
    int32_t mState = ItemNormal;
    int32_t mDownIndex = 0;

private:
    std::shared_ptr<ZNToolbarItem> itemAt(int32_t index) const;
};
