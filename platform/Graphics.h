#pragma once
// A drawing context: a picture's, a canvas's backing image's or a print
// job's page. Positions and sizes are device pixels at 72 per inch (the
// printer included), text sizes are pixels, colours are 0xRRGGBB.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Picture;
class Object2D;

class Graphics {
public:
    // Made by Picture, Canvas and the print dialog; the implementation
    // owns the Qt painter and its device.
    struct Impl;
    explicit Graphics(std::unique_ptr<Impl> impl);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    int Width() const;
    int Height() const;

    // Pen and text state.
    uint32_t ForeColor() const;
    void ForeColor(uint32_t rgb);
    std::string TextFont() const;          // "System" = the default UI font
    void TextFont(const std::string& family);
    double TextSize() const;               // pixels; 0 = the default size
    void TextSize(double pixels);
    bool Bold() const;
    void Bold(bool on);
    bool Italic() const;
    void Italic(bool on);
    bool Underline() const;
    void Underline(bool on);
    int PenWidth() const;
    void PenWidth(int w);
    int PenHeight() const;
    void PenHeight(int h);
    // Old renderer: no antialiasing (crisp one-pixel lines and fills).
    bool UseOldRenderer() const;
    void UseOldRenderer(bool on);

    // Text measuring in the current font.
    double StringWidth(const std::string& text) const;
    // Height of the text wrapped at wrapWidth (0 = no wrapping).
    double StringHeight(const std::string& text, double wrapWidth) const;
    int TextAscent() const;
    int TextHeight() const;

    // y is the baseline of the first line and x its left end. wrapWidth 0 =
    // no limit. With condense the text stays on one line and is shortened at
    // its end to fit wrapWidth, an ellipsis after the last character kept.
    // Each paragraph runs in the direction of its first letter that has one
    // (Hebrew and Arabic right to left).
    void DrawString(const std::string& text, int x, int y, int wrapWidth = 0,
                    bool condense = false);

    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawRect(int x, int y, int width, int height);
    void FillRect(int x, int y, int width, int height);
    // Clears to white (transparent on pictures with an alpha channel).
    void ClearRect(int x, int y, int width, int height);
    void DrawRoundRect(int x, int y, int width, int height, int ovalWidth, int ovalHeight);
    void FillRoundRect(int x, int y, int width, int height, int ovalWidth, int ovalHeight);
    void DrawOval(int x, int y, int width, int height);
    void FillOval(int x, int y, int width, int height);
    // The platform's polygon convention: element 0 is not a coordinate;
    // elements 1 and 2 are the first point's x and y, 3 and 4 the second's,
    // and so on. DrawPolygon outlines the closed polygon with the pen.
    void DrawPolygon(const std::vector<int>& points);
    void FillPolygon(const std::vector<int>& points);

    // A picture at its natural size, its mask (when it has one) as alpha.
    void DrawPicture(const std::shared_ptr<Picture>& picture, int x, int y);
    // Scaled: the source rectangle drawn into the destination rectangle.
    // NaturalSize for a width or height means the picture's own size.
    static constexpr int NaturalSize = -10000;
    void DrawPicture(const std::shared_ptr<Picture>& picture, int x, int y, int destWidth,
                     int destHeight, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight);

    void DrawObject(const Object2D& shape, int x, int y);

    void DrawStopIcon(int x, int y);
    void DrawNoteIcon(int x, int y);
    void DrawCautionIcon(int x, int y);

    // An opaque handle of the underlying context (kind 2: the painter of a
    // print job, the paint device otherwise; other kinds 0).
    intptr_t Handle(int kind) const;

    // Print jobs only: ends the page and starts the next.
    void NextPage();

    Impl& impl() { return *mImpl; }

private:
    std::unique_ptr<Impl> mImpl;
};

}  // namespace platform
