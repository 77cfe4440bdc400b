#pragma once
// Korvel's drawing context: wraps one platform Graphics and adds xoffset
// and yoffset to every drawing position (sizes, wrap widths and corner
// sizes are not offset), so a view draws in its own coordinates. Adds saved
// pen sizes, arrows, arcs, colour ramps, background copies and text
// measuring. A wrapper made without a context measures (and draws) on one
// shared 1 x 1 picture.
//
// Polygon point arrays follow the platform's convention: element 0 is a
// placeholder, elements 1 and 2 are the first point's x and y, 3 and 4 the
// second's, and so on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvel/views/KV2GraphicsInterface.h"

class KV2Rect;

class KV2Graphics : public KV2GraphicsInterface {
public:
    // Wraps the context; nil raises NilObjectException.
    explicit KV2Graphics(const std::shared_ptr<platform::Graphics>& context);
    // The measuring form, over the shared 1 x 1 picture.
    KV2Graphics();

    int32_t xoffset = 0;
    int32_t yoffset = 0;
    int32_t Width = 0;   // the context's size, copied when it is set
    int32_t Height = 0;
    // The picture under the drawing area, in drawing coordinates (PutBackground's source).
    std::shared_ptr<platform::Picture> Background;

    void ClearRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void DrawCautionIcon(int32_t x, int32_t y) override;
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void DrawObject(const platform::Object2D& shape, int32_t x, int32_t y) override;
    void DrawOval(int32_t x, int32_t y, int32_t width, int32_t height) override;
    // Width -1: natural size (the other sizes and the source rectangle are ignored).
    void DrawPicture(const std::shared_ptr<platform::Picture>& picture, int32_t x, int32_t y, int32_t width,
                     int32_t height, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                     int32_t sourceHeight) override;
    void DrawPolygon(const std::vector<int32_t>& points) override;
    void DrawNoteIcon(int32_t x, int32_t y) override;
    // Rectangles are drawn with the old (non-antialiased) renderer.
    void DrawRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void DrawRoundRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t ovalWidth,
                       int32_t ovalHeight) override;
    void DrawStopIcon(int32_t x, int32_t y) override;
    // Wrap width -1: no wrapping and no condensing.
    void DrawString(const std::string& text, int32_t x, int32_t y, int32_t wrapWidth, bool condense) override;
    void FillOval(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void ForeColor(uint32_t colour) override;
    void FillRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void TextFont(const std::string& font) override;
    void TextSize(int32_t size) override;
    int32_t StringWidth(const std::string& text) override;
    int32_t TextHeight() override;
    int32_t TextAscent() override;
    void Bold(bool on) override;
    void Underline(bool on) override;
    void Italic(bool on) override;
    // A new wrapper of the same context with the same offsets and
    // background, and its own freshly seeded pen stacks.
    std::shared_ptr<KV2Graphics> Copy() const override;
    // Nil raises NilObjectException.
    void Offset(const std::shared_ptr<KV2Point>& point) override;
    int32_t StringHeight(const std::string& text, int32_t wrapWidth) override;
    void FillRoundRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t ovalWidth,
                       int32_t ovalHeight) override;
    void FillPolygon(const std::vector<int32_t>& points) override;
    // A triangle in the box pointing 0 down, 1 up, 2 left, 3 right (other
    // directions draw nothing). The right and bottom are x + width and y + height.
    void DrawArrow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t direction) override;
    void FillArrow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t direction) override;
    // Fills the picture with the part of Background at (x, y) offset; no
    // Background: nothing. The wrapped context is not touched.
    void PutBackground(const std::shared_ptr<platform::Picture>& picture, int32_t x, int32_t y) override;
    // The arc of the ellipse inscribed in the box, outlined / filled as a
    // wedge, in the current colour. Angles in the platform's unit.
    void DrawArc(int32_t x, int32_t y, int32_t width, int32_t height, double startAngle,
                 double arcAngle) override;
    void FillArc(int32_t x, int32_t y, int32_t width, int32_t height, double startAngle,
                 double arcAngle) override;
    // One line per colour of the ramp, vertical lines left to right when
    // horizontal, else horizontal lines top to bottom; the colour stays at
    // the last one drawn.
    void FillGradientRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t startColour,
                          uint32_t endColour, bool horizontal) override;
    intptr_t Handle() override;
    // Saves the current pen and sets a new one. The stacks start with the
    // pen of the wrapped context, so one pop more than the pushes restores
    // it; popping past that raises OutOfBoundsException.
    void PushPenSize(int32_t penWidth, int32_t penHeight) override;
    void PopPenSize() override;
    // Re-targets the wrapper (nil context: the shared measuring picture),
    // sets the offsets and the background, and reseeds the pen stacks.
    void Reset(const std::shared_ptr<platform::Graphics>& context, int32_t xOffset, int32_t yOffset,
               const std::shared_ptr<platform::Picture>& background) override;
    void Offset(int32_t dx, int32_t dy) override;
    // The rectangle's left and top are offset. A nil rect raises NilObjectException.
    void DrawRect(const std::shared_ptr<KV2Rect>& rect);
    void FillRect(const std::shared_ptr<KV2Rect>& rect);

    // The wrapped context.
    std::shared_ptr<platform::Graphics> Context() const { return mContext; }
    // The one 1 x 1 picture every measuring wrapper draws on.
    static std::shared_ptr<platform::Picture> getSharedMeasuringPic();

protected:
    std::shared_ptr<platform::Graphics> mContext;
    std::shared_ptr<platform::Picture> mMeasuingPic_OLD;  // unused
    std::vector<int32_t> mPenWidth;
    std::vector<int32_t> mPenHeight;

private:
    platform::Graphics& context() const;
    // DrawArc and FillArc: one arc shape placed by its box's centre.
    void drawArcShape(int32_t x, int32_t y, int32_t width, int32_t height, double startAngle,
                      double arcAngle, bool filled);
    void setContext(const std::shared_ptr<platform::Graphics>& context);
    int32_t ox(int32_t x) const;
    int32_t oy(int32_t y) const;
    // The offset copy of a placeholder-first point array.
    std::vector<int> offsetPoints(const std::vector<int32_t>& points) const;
    std::vector<int> arrowPoints(int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t direction) const;
};
