/*
 * Runs a toolbar canvas. Draw paints the gradient, lays the items out left to right from x 13 with
 * 13 pixels between them, draws each in its state, and then draws the optional bottom border. A
 * mouse press finds the item under the point and draws it pressed if it is enabled. Drags switch
 * it between pressed and normal as the pointer leaves or returns, and the release raises Action
 * only over the same item. mMouseDownTool holds the pressed index (-1 for none) across these
 * events, and mDownIndex with mState tell Draw which item shows which state.
 */
#include "zn/ZNToolbar.h"

#include "platform/Graphics.h"
#include "platform/Text.h"
#include "zn/KV2Gradient.h"

namespace {

constexpr int32_t kFirstItemLeft = 13;
constexpr int32_t kItemGap = 13;
constexpr int32_t kBackgroundLines = 56;
constexpr uint32_t kBorderColor = 0x969696;  // RGB 150, 150, 150

}  // namespace

// Returns nil for any index outside the list, including the -1 that FindToolAtPoint reports for no
// hit, so callers can chain the two.
std::shared_ptr<ZNToolbarItem> ZNToolbar::itemAt(int32_t index) const {
    if (index < 0 || size_t(index) >= mToolList.size()) return nullptr;
    return mToolList[size_t(index)];
}

void ZNToolbar::AppendItem(const std::shared_ptr<ZNToolbarItem>& item) { mToolList.push_back(item); }

void ZNToolbar::SetupBorders(const std::string& sides) { mBorders = sides; }

void ZNToolbar::setDisplayMode(int32_t mode) { mDisplayMode = mode; }

void ZNToolbar::setDrawBackground(bool on) { mDontDrawBackground = !on; }

void ZNToolbar::validateItems() {
    // A copy: a handler may change the list.
    const auto items = mToolList;
    for (const auto& item : items) {
        if (!item) continue;
        // With no ValidateItem handler every item is disabled; the redraw shows the new states at
        // once.
        item->Enabled = ValidateItem ? ValidateItem(item) : false;
    }
    Draw();
}

void ZNToolbar::Draw() {
    auto g = Graphics();
    DrawBkgnd(*g, 0, g->Width());
    int32_t x = kFirstItemLeft;
    for (size_t i = 0; i < mToolList.size(); ++i) {
        const auto& item = mToolList[i];
        if (!item) continue;
        int32_t state = ItemNormal;
        // An inactive control shows every item disabled whatever its flag; only the item recorded
        // by DrawItem takes mState.
        if (!item->Enabled || !Active()) {
            state = ItemDisabled;
        } else if (int32_t(i) == mDownIndex) {
            state = mState;
        }
        // Left is set only here, so hit tests use the positions from the last Draw.
        item->Left = x;
        item->Draw(*g, state, mDisplayMode);
        // In icon-only mode each item is 32 wide, so the lefts run 13, 58, 103.
        x = platform::WrapAdd32(x, platform::WrapAdd32(item->WidthForDisplayMode(mDisplayMode), kItemGap));
    }
    DrawBorder(*g);
}

void ZNToolbar::DrawItem(int32_t index, int32_t state) {
    mState = state;
    mDownIndex = index;
    Draw();
}

// Both edges are exclusive: an item at Left 13 and 32 wide hits x 14 to 44, and y must lie
// strictly between 0 and Height. Returns the first hit or -1.
int32_t ZNToolbar::FindToolAtPoint(int32_t x, int32_t y) {
    for (size_t i = 0; i < mToolList.size(); ++i) {
        const auto& item = mToolList[i];
        if (!item) continue;
        const int64_t left = item->Left;
        const int64_t right = left + item->WidthForDisplayMode(mDisplayMode);
        if (y > 0 && y < Height() && x > left && x < right) return int32_t(i);
    }
    return -1;
}

// Only the first item whose identifier matches, ignoring case, raises Action; no match does
// nothing.
void ZNToolbar::performSelector(const std::string& identifier) {
    const auto items = mToolList;  // the handler may change the list
    for (const auto& item : items) {
        if (item && platform::EqualsIgnoringCase(item->identifier, identifier)) {
            if (Action) Action(item);
            return;
        }
    }
}

void ZNToolbar::DrawBkgnd(platform::Graphics& g, int32_t left, int32_t width) {
    KV2Gradient ramp;
    ramp.StartColor = 0xFFFFFF;
    ramp.EndColor = 0xDDDDDD;
    const auto colors = ramp.Steps(kBackgroundLines);
    for (size_t i = 0; i < colors.size(); ++i) {
        g.ForeColor(colors[i]);
        g.DrawLine(left, int(i), left + width, int(i));
    }
}

void ZNToolbar::DrawBorder(platform::Graphics& g) {
    g.ForeColor(kBorderColor);
    // Only a b in the string given to SetupBorders draws anything: a line along the bottom row.
    if (platform::InStr(mBorders, "b") != 0) {
        const int h = Height(), w = Width();
        g.DrawLine(0, h - 1, w, h - 1);
    }
}

void ZNToolbar::Event_Open() {
    Canvas::Event_Open();  // the owner's Open: items, display mode, borders
    // Runs after the owner's Open has added the items, so each item gets its enabled state and a
    // first drawing.
    validateItems();
}

void ZNToolbar::Event_Paint(platform::Graphics&) { Draw(); }

bool ZNToolbar::Event_MouseDown(int x, int y) {
    if (platform::IsContextualClick()) {
        // Passes 0 to the handler; with no handler set, the click is unclaimed.
        const bool claimed = ContextualMenuClick ? ContextualMenuClick(0) : false;
        // A claimed contextual press tracks no item: its release raises no
        // Action.
        if (claimed) mMouseDownTool = -1;
        return claimed;
    }
    mMouseDownTool = FindToolAtPoint(x, y);
    if (mMouseDownTool == -1) return false;
    auto item = itemAt(mMouseDownTool);
    // Only an enabled item is drawn pressed and claims the click.
    if (item && item->Enabled) {
        DrawItem(mMouseDownTool, ItemPressed);
        return true;
    }
    return false;
}

void ZNToolbar::Event_MouseDrag(int x, int y) {
    if (mMouseDownTool < 0) return;
    const int32_t i = FindToolAtPoint(x, y);
    if (i == mMouseDownTool) {
        // mDragLastDrawnState caches the last drawn look (1 pressed, 0 normal, -1000 none yet), so
        // a drag redraws only on crossing the item's edge.
        if (mDragLastDrawnState != 1) {
            DrawItem(mMouseDownTool, ItemPressed);
            mDragLastDrawnState = 1;
        }
    } else if (mDragLastDrawnState != 0) {
        DrawItem(mMouseDownTool, ItemNormal);
        mDragLastDrawnState = 0;
    }
}

void ZNToolbar::Event_MouseUp(int x, int y) {
    // The Action handler may close the window or show a sheet; keep this
    // control alive until the release is handled.
    auto self = shared_from_this();
    // Read once: endPress clears mMouseDownTool and redraws this saved index.
    const int32_t pressed = mMouseDownTool;
    // The press ends even when the Action handler fails (a save that raises):
    // the item is drawn normal again and the toolbar is Idle before the
    // failure travels on.
    auto endPress = [this, pressed] {
        mMouseDownTool = -1;
        mDragLastDrawnState = -1000;
        if (pressed >= 0) DrawItem(pressed, ItemNormal);
    };
    if (pressed >= 0) {
        const int32_t i = FindToolAtPoint(x, y);
        auto item = itemAt(pressed);
        try {
            // Action fires only when the release lands on the item the press found.
            if (i == pressed && item && Action) Action(item);
        } catch (...) {
            endPress();
            throw;
        }
    }
    endPress();
}

void ZNToolbar::Event_MouseMove(int x, int y) {
    auto item = itemAt(FindToolAtPoint(x, y));
    HelpTag(item ? item->HelpTag : std::string());
}

// Closing each item drops its icons, and the emptied list leaves nothing for later draws or hit
// tests.
void ZNToolbar::Event_Close() {
    Canvas::Event_Close();
    for (auto& item : mToolList) {
        if (item) item->Close();
        item = nullptr;
    }
    mToolList.clear();
}
