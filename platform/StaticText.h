#pragma once
// A label. Its text is always shown as plain text, never as markup.
//
// Mouse: the Control's MouseDown(x, y) on a press, in the label's own
// coordinates. When it answers true the label tracks the press: MouseDrag
// while the mouse moves and MouseUp(x, y) on the release, wherever the
// mouse then is (outside the label too, with coordinates beyond its size).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Control.h"

namespace platform {

class StaticText : public Control {
public:
    StaticText();
    ~StaticText() override;

    std::string Text() const;
    void Text(const std::string& text);

    // 0 default (left), 1 left, 2 centre, 3 right.
    enum { AlignDefault = 0, AlignLeft = 1, AlignCenter = 2, AlignRight = 3 };
    int TextAlign() const;
    void TextAlign(int align);
    uint32_t TextColor() const;  // 0xRRGGBB
    void TextColor(uint32_t rgb);
    // The text size in pixels; 0 is the system font's size. The "small
    // system font" is SmallSystemSize().
    double TextSize() const;
    void TextSize(double pixels);
    static double SmallSystemSize();
    bool Bold() const;
    void Bold(bool on);
    bool Italic() const;
    void Italic(bool on);
    bool Underline() const;
    void Underline(bool on);
    bool Multiline() const;
    void Multiline(bool on);
    // Whether the user can select and copy the text.
    bool Selectable() const;
    void Selectable(bool on);
    // Whether the label paints its own background (the window's colour
    // otherwise shows through).
    bool Transparent() const;
    void Transparent(bool on);

    struct Impl;

private:
    std::unique_ptr<Impl> mImpl;
};

}  // namespace platform
