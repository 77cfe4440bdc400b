/*
 * Lists as pure virtual members every drawing, text, offset, pen-stack and reset operation a
 * Korvel drawing context offers, so views can be written against this abstract type. It holds no
 * state and no code: offsets, pen stacks and the wrapped platform context all live in the
 * implementing class. Only pointers and references to platform types appear, so forward
 * declarations are enough here.
 */
#pragma once
// The drawing operations of Korvel's drawing context. KV2Graphics is the
// one implementation; see there for what each operation does.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Forward-declared because Copy returns a shared pointer to this concrete class rather than to the
// interface, so any implementation's Copy must still produce a KV2Graphics.
class KV2Graphics;
class KV2Point;
namespace platform {
class Graphics;
class Object2D;
class Picture;
}  // namespace platform

class KV2GraphicsInterface {
public:
    // Virtual so that destroying an implementation through a pointer to this interface runs the
    // implementation's destructor.
    virtual ~KV2GraphicsInterface() = default;

    virtual void ClearRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void DrawCautionIcon(int32_t x, int32_t y) = 0;
    virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void DrawObject(const platform::Object2D& shape, int32_t x, int32_t y) = 0;
    virtual void DrawOval(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void DrawPicture(const std::shared_ptr<platform::Picture>& picture, int32_t x, int32_t y,
                             int32_t width, int32_t height, int32_t sourceX, int32_t sourceY,
                             int32_t sourceWidth, int32_t sourceHeight) = 0;
    virtual void DrawPolygon(const std::vector<int32_t>& points) = 0;
    virtual void DrawNoteIcon(int32_t x, int32_t y) = 0;
    virtual void DrawRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void DrawRoundRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t ovalWidth,
                               int32_t ovalHeight) = 0;
    virtual void DrawStopIcon(int32_t x, int32_t y) = 0;
    virtual void DrawString(const std::string& text, int32_t x, int32_t y, int32_t wrapWidth,
                            bool condense) = 0;
    virtual void FillOval(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void ForeColor(uint32_t colour) = 0;
    virtual void FillRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void TextFont(const std::string& font) = 0;
    virtual void TextSize(int32_t size) = 0;
    // StringWidth and StringHeight answer whole pixels; KV2Graphics converts the platform's
    // real-valued measurements.
    virtual int32_t StringWidth(const std::string& text) = 0;
    virtual int32_t TextHeight() = 0;
    virtual int32_t TextAscent() = 0;
    virtual void Bold(bool on) = 0;
    virtual void Underline(bool on) = 0;
    virtual void Italic(bool on) = 0;
    virtual std::shared_ptr<KV2Graphics> Copy() const = 0;
    // This overload takes a point object and the one at the end takes two deltas; in KV2Graphics
    // both add to the current offsets.
    virtual void Offset(const std::shared_ptr<KV2Point>& point) = 0;
    virtual int32_t StringHeight(const std::string& text, int32_t wrapWidth) = 0;
    virtual void FillRoundRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t ovalWidth,
                               int32_t ovalHeight) = 0;
    virtual void FillPolygon(const std::vector<int32_t>& points) = 0;
    virtual void DrawArrow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t direction) = 0;
    virtual void FillArrow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t direction) = 0;
    virtual void PutBackground(const std::shared_ptr<platform::Picture>& picture, int32_t x, int32_t y) = 0;
    virtual void DrawArc(int32_t x, int32_t y, int32_t width, int32_t height, double startAngle,
                         double arcAngle) = 0;
    virtual void FillArc(int32_t x, int32_t y, int32_t width, int32_t height, double startAngle,
                         double arcAngle) = 0;
    virtual void FillGradientRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t startColour,
                                  uint32_t endColour, bool horizontal) = 0;
    virtual intptr_t Handle() = 0;
    // PushPenSize and PopPenSize work as a pair: in KV2Graphics each pop restores the pen saved by
    // the matching push.
    virtual void PushPenSize(int32_t penWidth, int32_t penHeight) = 0;
    virtual void PopPenSize() = 0;
    // Reset sets the offsets outright, whereas either Offset adds to them.
    virtual void Reset(const std::shared_ptr<platform::Graphics>& context, int32_t xOffset, int32_t yOffset,
                       const std::shared_ptr<platform::Picture>& background) = 0;
    virtual void Offset(int32_t dx, int32_t dy) = 0;
};
