/*
 * Implements the offsetting wrapper declared in KV2Graphics.h. Every operation first goes through
 * context(), which raises NilObjectException when no platform graphics is held, and passes
 * positions through ox and oy, which add xoffset and yoffset with platform::WrapAdd32. setContext
 * is the only place a platform graphics is taken on: both constructors and Reset go through it, so
 * Width, Height and the pen stacks always describe the current context. Rectangle and gradient
 * calls switch the platform to its old renderer and switch it off afterwards, whatever its setting
 * was before.
 */
#include "korvel/views/KV2Graphics.h"

#include <algorithm>

#include "korvel/core/KV2Point.h"
#include "korvel/core/KV2Rect.h"
#include "platform/ArcShape.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/Text.h"
#include "zn/KV2Gradient.h"

KV2Graphics::KV2Graphics(const std::shared_ptr<platform::Graphics>& context) {
    // The check must come before setContext, which dereferences the context at once to read its
    // size and pen.
    if (!context) throw platform::NilObjectException();
    setContext(context);
}

KV2Graphics::KV2Graphics() {
    auto picture = getSharedMeasuringPic();
    // A nil shared picture raises here rather than as a null dereference inside setContext.
    if (!picture) throw platform::NilObjectException();
    setContext(picture->Graphics());
}

// A function-local static is initialised once, on the first call, so every measuring wrapper and
// every nil Reset share this one picture; whatever NewPicture returned the first time is what
// every later call gets.
std::shared_ptr<platform::Picture> KV2Graphics::getSharedMeasuringPic() {
    // Made once and kept: measuring never makes a picture per request.
    static std::shared_ptr<platform::Picture> aMeasurePic = platform::Picture::NewPicture(1, 1, 32);
    return aMeasurePic;
}

void KV2Graphics::setContext(const std::shared_ptr<platform::Graphics>& context) {
    mContext = context;
    Width = mContext->Width();
    Height = mContext->Height();
    // assign replaces rather than appends, so pens pushed against an earlier context are dropped
    // and each stack holds exactly one entry, the new context's current pen.
    mPenWidth.assign(1, mContext->PenWidth());
    mPenHeight.assign(1, mContext->PenHeight());
}

platform::Graphics& KV2Graphics::context() const {
    if (!mContext) throw platform::NilObjectException();
    return *mContext;
}

// Example: a view placed at xoffset 40 that draws at x 3 reaches the platform at x 43.
int32_t KV2Graphics::ox(int32_t x) const { return platform::WrapAdd32(x, xoffset); }
int32_t KV2Graphics::oy(int32_t y) const { return platform::WrapAdd32(y, yoffset); }

void KV2Graphics::ClearRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    context().ClearRect(ox(x), oy(y), width, height);
}

void KV2Graphics::DrawCautionIcon(int32_t x, int32_t y) { context().DrawCautionIcon(ox(x), oy(y)); }
void KV2Graphics::DrawNoteIcon(int32_t x, int32_t y) { context().DrawNoteIcon(ox(x), oy(y)); }
void KV2Graphics::DrawStopIcon(int32_t x, int32_t y) { context().DrawStopIcon(ox(x), oy(y)); }

void KV2Graphics::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    context().DrawLine(ox(x1), oy(y1), ox(x2), oy(y2));
}

void KV2Graphics::DrawObject(const platform::Object2D& shape, int32_t x, int32_t y) {
    context().DrawObject(shape, ox(x), oy(y));
}

void KV2Graphics::DrawOval(int32_t x, int32_t y, int32_t width, int32_t height) {
    context().DrawOval(ox(x), oy(y), width, height);
}

void KV2Graphics::FillOval(int32_t x, int32_t y, int32_t width, int32_t height) {
    context().FillOval(ox(x), oy(y), width, height);
}

void KV2Graphics::DrawPicture(const std::shared_ptr<platform::Picture>& picture, int32_t x, int32_t y,
                              int32_t width, int32_t height, int32_t sourceX, int32_t sourceY,
                              int32_t sourceWidth, int32_t sourceHeight) {
    auto& g = context();
    // Only width is tested; a height of -1 with any other width is passed on unchanged.
    if (width == -1) {
        const int natural = platform::Graphics::NaturalSize;
        g.DrawPicture(picture, ox(x), oy(y), natural, natural, 0, 0, natural, natural);
        return;
    }
    g.DrawPicture(picture, ox(x), oy(y), width, height, sourceX, sourceY, sourceWidth, sourceHeight);
}

// Element 0 stays a placeholder; odd elements are x, even ones y.
std::vector<int> KV2Graphics::offsetPoints(const std::vector<int32_t>& points) const {
    std::vector<int> moved;
    // At least one slot is reserved because the placeholder is pushed even for an empty input; the
    // input's own element 0 is never read.
    moved.reserve(std::max<std::size_t>(points.size(), 1));
    moved.push_back(0);
    // Example: {0, 5, 7} with offsets 10 and 20 becomes {0, 15, 27}.
    for (std::size_t i = 1; i < points.size(); ++i) moved.push_back(i % 2 == 1 ? ox(points[i]) : oy(points[i]));
    return moved;
}

void KV2Graphics::DrawPolygon(const std::vector<int32_t>& points) {
    auto& g = context();
    g.DrawPolygon(offsetPoints(points));
}

void KV2Graphics::FillPolygon(const std::vector<int32_t>& points) {
    auto& g = context();
    g.FillPolygon(offsetPoints(points));
}

void KV2Graphics::DrawRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    auto& g = context();
    // The renderer is switched back off right after the one call, so later shapes use the
    // platform's normal renderer.
    g.UseOldRenderer(true);
    g.DrawRect(ox(x), oy(y), width, height);
    g.UseOldRenderer(false);
}

void KV2Graphics::FillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    auto& g = context();
    g.UseOldRenderer(true);
    g.FillRect(ox(x), oy(y), width, height);
    g.UseOldRenderer(false);
}

void KV2Graphics::DrawRect(const std::shared_ptr<KV2Rect>& rect) {
    // The rectangle's fields are read only after the nil check, and the int overload then applies
    // the offsets.
    if (!rect) throw platform::NilObjectException();
    DrawRect(rect->left, rect->top, rect->width, rect->height);
}

void KV2Graphics::FillRect(const std::shared_ptr<KV2Rect>& rect) {
    if (!rect) throw platform::NilObjectException();
    FillRect(rect->left, rect->top, rect->width, rect->height);
}

void KV2Graphics::DrawRoundRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t ovalWidth,
                                int32_t ovalHeight) {
    context().DrawRoundRect(ox(x), oy(y), width, height, ovalWidth, ovalHeight);
}

void KV2Graphics::FillRoundRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t ovalWidth,
                                int32_t ovalHeight) {
    context().FillRoundRect(ox(x), oy(y), width, height, ovalWidth, ovalHeight);
}

void KV2Graphics::DrawString(const std::string& text, int32_t x, int32_t y, int32_t wrapWidth,
                             bool condense) {
    // The -1 form hands the platform a wrap width of 0 and no condensing, ignoring the condense
    // argument; any other negative width is passed through as given.
    if (wrapWidth == -1) {
        context().DrawString(text, ox(x), oy(y), 0, false);
        return;
    }
    context().DrawString(text, ox(x), oy(y), wrapWidth, condense);
}

void KV2Graphics::ForeColor(uint32_t colour) { context().ForeColor(colour); }
void KV2Graphics::TextFont(const std::string& font) { context().TextFont(font); }
void KV2Graphics::TextSize(int32_t size) { context().TextSize(static_cast<double>(size)); }
void KV2Graphics::Bold(bool on) { context().Bold(on); }
void KV2Graphics::Underline(bool on) { context().Underline(on); }
void KV2Graphics::Italic(bool on) { context().Italic(on); }

int32_t KV2Graphics::StringWidth(const std::string& text) {
    // The platform measures in real pixels; ToInt32 turns the result into the whole number callers
    // get.
    return platform::ToInt32(context().StringWidth(text));
}

int32_t KV2Graphics::StringHeight(const std::string& text, int32_t wrapWidth) {
    return platform::ToInt32(context().StringHeight(text, wrapWidth));
}

int32_t KV2Graphics::TextHeight() { return context().TextHeight(); }
int32_t KV2Graphics::TextAscent() { return context().TextAscent(); }

std::shared_ptr<KV2Graphics> KV2Graphics::Copy() const {
    // The public constructor is used, so a wrapper with no context makes Copy raise
    // NilObjectException, and the copy's pen stacks start from the context's live pen, not from
    // this wrapper's saved pens.
    auto copy = std::make_shared<KV2Graphics>(mContext);
    copy->xoffset = xoffset;
    copy->yoffset = yoffset;
    copy->Background = Background;
    return copy;
}

void KV2Graphics::Offset(const std::shared_ptr<KV2Point>& point) {
    if (!point) throw platform::NilObjectException();
    Offset(point->x, point->y);
}

void KV2Graphics::Offset(int32_t dx, int32_t dy) {
    // Offsets accumulate, so nested views can each add their own origin.
    xoffset = platform::WrapAdd32(xoffset, dx);
    yoffset = platform::WrapAdd32(yoffset, dy);
}

std::vector<int> KV2Graphics::arrowPoints(int32_t x, int32_t y, int32_t width, int32_t height,
                                          int32_t direction) const {
    // Unlike offsetPoints, which offsets a caller's array, the arrow's corners are offset here, so
    // the result goes straight to the platform.
    const int32_t l = ox(x);
    const int32_t t = oy(y);
    const int32_t r = platform::WrapAdd32(l, width);
    const int32_t b = platform::WrapAdd32(t, height);
    // Integer division truncates: a width of 7 puts the tip or centre at l + 3. Example: x 0, y 0,
    // width 8, height 6, direction 0 gives the points (0,0), (8,0), (4,6).
    const int32_t cx = platform::WrapAdd32(l, width / 2);
    const int32_t cy = platform::WrapAdd32(t, height / 2);
    switch (direction) {
    case 0: return {0, l, t, r, t, cx, b};  // down
    case 1: return {0, l, b, r, b, cx, t};  // up
    case 2: return {0, r, t, r, b, l, cy};  // left
    case 3: return {0, l, t, l, b, r, cy};  // right
    // The empty vector is handed to the platform polygon call as it is.
    default: return {};                     // not even the placeholder
    }
}

void KV2Graphics::DrawArrow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t direction) {
    auto& g = context();
    g.DrawPolygon(arrowPoints(x, y, width, height, direction));
}

void KV2Graphics::FillArrow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t direction) {
    auto& g = context();
    g.FillPolygon(arrowPoints(x, y, width, height, direction));
}

void KV2Graphics::PutBackground(const std::shared_ptr<platform::Picture>& picture, int32_t x, int32_t y) {
    // Background is tested first, so with no Background even a nil picture returns quietly.
    if (!Background) return;
    if (!picture) throw platform::NilObjectException();
    auto g = picture->Graphics();
    g->UseOldRenderer(true);
    // The source box starts at the offset point and has the picture's own size, so the copy is one
    // to one. Example: offsets 10 and 20, x 5, y 0, a 30 x 30 picture gets Background from (15,
    // 20) to (45, 50).
    g->DrawPicture(Background, 0, 0, g->Width(), g->Height(), ox(x), oy(y), g->Width(), g->Height());
    g->UseOldRenderer(false);
}

// The platform places a shape by its centre, so both arcs are handed the
// box's centre: the arc is the one of the ellipse inscribed in the box.
void KV2Graphics::DrawArc(int32_t x, int32_t y, int32_t width, int32_t height, double startAngle,
                          double arcAngle) {
    drawArcShape(x, y, width, height, startAngle, arcAngle, false);
}

void KV2Graphics::FillArc(int32_t x, int32_t y, int32_t width, int32_t height, double startAngle,
                          double arcAngle) {
    drawArcShape(x, y, width, height, startAngle, arcAngle, true);
}

void KV2Graphics::drawArcShape(int32_t x, int32_t y, int32_t width, int32_t height, double startAngle,
                               double arcAngle, bool filled) {
    auto& g = context();
    platform::ArcShape arc;
    arc.Width = width;
    arc.Height = height;
    arc.StartAngle = startAngle;
    arc.ArcAngle = arcAngle;
    arc.Fill = filled ? 100 : 0;
    // The fill colour is set only for the filled form; both forms take the border colour from the
    // current foreground.
    if (filled) arc.FillColor = g.ForeColor();
    arc.BorderColor = g.ForeColor();
    arc.Border = 100;
    // The centre is computed in doubles and the offsets are added without WrapAdd32. Example: x
    // 10, width 20, xoffset 5 gives a centre x of 25.
    g.DrawObject(arc, platform::ToInt32((x + width * 0.5) + xoffset),
                 platform::ToInt32((y + height * 0.5) + yoffset));
}

void KV2Graphics::FillGradientRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t startColour,
                                   uint32_t endColour, bool horizontal) {
    auto& g = context();
    g.UseOldRenderer(true);
    KV2Gradient ramp;
    ramp.StartColor = startColour;
    ramp.EndColor = endColour;
    // The ramp is asked for as many steps as lines along the gradient's direction, and the loop
    // draws one line per colour it returns, at x + i or y + i.
    const auto colours = ramp.Steps(horizontal ? width : height);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        g.ForeColor(colours[i]);
        const int32_t step = static_cast<int32_t>(i);
        if (horizontal) {
            const int32_t lineX = ox(platform::WrapAdd32(x, step));
            // Each line spans y to y + height - 1 inclusive. Example: horizontal, width 3, height
            // 10 at (0, 0) draws lines at x 0, 1 and 2 from y 0 to y 9.
            g.DrawLine(lineX, oy(y), lineX, oy(platform::WrapAdd32(y, platform::WrapSub32(height, 1))));
        } else {
            const int32_t lineY = oy(platform::WrapAdd32(y, step));
            g.DrawLine(ox(x), lineY, ox(platform::WrapAdd32(x, platform::WrapSub32(width, 1))), lineY);
        }
    }
    g.UseOldRenderer(false);
}

intptr_t KV2Graphics::Handle() { return context().Handle(2); }

void KV2Graphics::PushPenSize(int32_t penWidth, int32_t penHeight) {
    auto& g = context();
    // The saved pen is read from the context at this moment, not taken from the top of the stack,
    // so a pen set directly on the context since the last push is what the matching pop restores.
    mPenWidth.push_back(g.PenWidth());
    mPenHeight.push_back(g.PenHeight());
    g.PenWidth(penWidth);
    g.PenHeight(penHeight);
}

void KV2Graphics::PopPenSize() {
    auto& g = context();
    // Both stacks are checked before any pen changes, so a failed pop leaves the context
    // untouched; push, pop and setContext always change both together.
    if (mPenWidth.empty() || mPenHeight.empty()) throw platform::OutOfBoundsException();
    g.PenWidth(mPenWidth.back());
    mPenWidth.pop_back();
    g.PenHeight(mPenHeight.back());
    mPenHeight.pop_back();
}

void KV2Graphics::Reset(const std::shared_ptr<platform::Graphics>& context, int32_t xOffset, int32_t yOffset,
                        const std::shared_ptr<platform::Picture>& background) {
    if (context) {
        setContext(context);
    } else {
        // A nil context falls back to the shared measuring picture, as the default constructor
        // does.
        auto picture = getSharedMeasuringPic();
        if (!picture) throw platform::NilObjectException();
        setContext(picture->Graphics());
    }
    // Offsets are replaced, not added as Offset does, and a nil background clears Background.
    xoffset = xOffset;
    yoffset = yOffset;
    Background = background;
}
