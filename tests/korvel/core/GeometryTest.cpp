/*
 * Tests the small geometry values: points, areas, pinning flags, rectangles and tagged rectangles,
 * mostly through case tables. Rectangles are left, top, width and height, and their right and
 * bottom edges count as inside for containment, overlap and clamping. Shared-pointer arguments
 * that are nil raise NilObjectException only when the method reads them, and a throwing call
 * leaves its object unchanged. The text form "left,top,width,height" is parsed with defaults and
 * saturation and reads back equal.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "korvel/core/KV2Area.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2Pinning.h"
#include "korvel/core/KV2Point.h"
#include "korvel/core/KV2Rect.h"
#include "korvel/core/KV2TagRect.h"
#include "platform/Exceptions.h"

namespace {

// R and P wrap values in shared pointers because the methods under test take shared pointers.
std::shared_ptr<KV2Rect> R(int l, int t, int w, int h) {
    return std::make_shared<KV2Rect>(l, t, w, h);
}
std::shared_ptr<KV2Point> P(int x, int y) {
    return std::make_shared<KV2Point>(x, y);
}
// Joins all four values as "left,top,width,height" so one comparison checks the whole rectangle.
std::string values(const KV2Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

}  // namespace

TEST(KV2Point, OffsetClampsIntoBoundsWithInclusiveEdges) {
    struct Case {
        int x, y, dx, dy;
        std::shared_ptr<KV2Rect> bounds;
        int ex, ey;
    };
    // Clamping keeps both edges inclusive: 8+5=13 is clamped to left+width=10. With a negative
    // width the only position is the left, 10, whichever way the point moves; nil bounds just add.
    const std::vector<Case> cases = {
        {8, 8, 5, 5, R(0, 0, 10, 10), 10, 10},   // right and bottom edges are reachable
        {3, 3, -10, 20, R(0, 0, 10, 10), 0, 10},
        {3, 3, 50, 0, R(10, 0, -5, 10), 10, 3},  // negative width: always the left
        {3, 3, -50, 0, R(10, 0, -5, 10), 10, 3},
        {5, 5, 0, 0, R(0, 8, 10, -3), 5, 8},     // negative height: always the top
        {8, 8, 5, 5, nullptr, 13, 13},          // nil bounds only adds
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        KV2Point p(c.x, c.y);
        p.offset(c.dx, c.dy, c.bounds);
        EXPECT_EQ(p.x, c.ex) << "case " << i;
        EXPECT_EQ(p.y, c.ey) << "case " << i;
        KV2Point q(c.x, c.y);
        // The point-argument form must land exactly where the two-integer form did.
        q.offset(P(c.dx, c.dy), c.bounds);
        EXPECT_TRUE(q.equal(std::make_shared<KV2Point>(p))) << "point form, case " << i;
    }
    KV2Point p(1, 1);
    // A nil offset point throws before anything is added, so x stays 1.
    EXPECT_THROW(p.offset(std::shared_ptr<KV2Point>(), nullptr), platform::NilObjectException);
    EXPECT_EQ(p.x, 1);

    // offsetCopy leaves the original untouched and returns a new point; description is "x,y".
    auto moved = KV2Point(8, 8).offsetCopy(1, 2);
    EXPECT_EQ(moved->description(), "9,10");
    EXPECT_FALSE(p.equal(nullptr));
    EXPECT_EQ(KV2Point(0, -7).description(), "0,-7");
}

TEST(KV2Area, ComparesByProductButEqualsBySides) {
    struct Case {
        int w1, h1, w2, h2, compare;
        bool equal;
    };
    // Order uses width × height, but equal needs the same sides: 2×3 and 3×2 compare 0 yet are not
    // equal. 65536×65536 is 2^32, which would overflow 32 bits, and it still ranks above 1×1.
    const std::vector<Case> cases = {
        {2, 3, 3, 2, 0, false},
        {2, 3, 1, 6, 0, false},
        {4, 5, 3, 6, 1, false},
        {3, 6, 4, 5, -1, false},
        {-2, 3, 0, 0, -1, false},  // negative products rank below the empty area
        {4, 4, 4, 4, 0, true},
        {65536, 65536, 1, 1, 1, false},  // the product does not overflow
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        KV2Area a(c.w1, c.h1);
        auto b = std::make_shared<KV2Area>(c.w2, c.h2);
        EXPECT_EQ(a.Operator_Compare(b), c.compare) << "case " << i;
        EXPECT_EQ(a.equal(b), c.equal) << "case " << i;
        // == and < follow the product order, not equal(), so 2×3 == 3×2 holds.
        EXPECT_EQ(a == *b, c.compare == 0) << "case " << i;
        EXPECT_EQ(a < *b, c.compare < 0) << "case " << i;
    }
    // A nil area ranks below any area and is never equal.
    EXPECT_EQ(KV2Area(1, 1).Operator_Compare(nullptr), -1);
    EXPECT_FALSE(KV2Area(1, 1).equal(nullptr));
    // An area is empty when either side is zero or negative.
    EXPECT_TRUE(KV2Area(0, 5).empty());
    EXPECT_TRUE(KV2Area(5, 0).empty());
    EXPECT_TRUE(KV2Area(-1, -1).empty());
    EXPECT_FALSE(KV2Area(1, 1).empty());
    EXPECT_EQ(KV2Area(40, 16).description(), "40,16");
}

TEST(KV2Pinning, LockCopyAndSet) {
    KV2Pinning pins;
    EXPECT_FALSE(pins.isLocked());
    pins.Center_Horizontal = true;
    // LockAllSides sets the four sides and keeps the centre flag already set; width, height and
    // vertical centring stay off.
    pins.LockAllSides();
    EXPECT_TRUE(pins.Center_Horizontal);
    EXPECT_TRUE(pins.Top && pins.Left && pins.Right && pins.Bottom);
    EXPECT_FALSE(pins.Width || pins.Height || pins.Center_Vertical);

    KV2Pinning onlyWidth;
    onlyWidth.Width = true;
    // Any single flag, here only Width, counts as locked.
    EXPECT_TRUE(onlyWidth.isLocked());

    // The copy does not follow later changes to the original.
    auto copy = pins.copy();
    pins.Top = false;
    EXPECT_TRUE(copy->Top);
    KV2Pinning target;
    target.setPinningWithPinning(copy);
    EXPECT_TRUE(target.Center_Horizontal && target.Left);
    target.Width = true;
    // A nil source throws and leaves the target's flags as they were.
    EXPECT_THROW(target.setPinningWithPinning(nullptr), platform::NilObjectException);
    EXPECT_TRUE(target.Width);
}

TEST(KV2Rect, OverlapAndContainmentTreatEdgesAsInside) {
    const KV2Rect box(0, 0, 10, 10);
    struct Case {
        std::shared_ptr<KV2Rect> other;
        bool intersects, contains;
    };
    // Edges count as overlap: 10,10,5,5 only touches the corner at 10,10, and −5,−5,5,5 ends
    // exactly at 0,0. A zero-size rectangle on the edge is contained.
    const std::vector<Case> cases = {
        {R(10, 10, 5, 5), true, false},  // corners touch
        {R(11, 0, 5, 5), false, false},
        {R(0, 0, 10, 10), true, true},   // itself
        {R(10, 10, 0, 0), true, true},   // zero size on the edge
        {R(2, 2, 3, 3), true, true},
        {R(-5, -5, 5, 5), true, false},
        {R(-6, 0, 5, 5), false, false},
        {R(5, 5, 10, 1), true, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& o = *cases[i].other;
        EXPECT_EQ(box.intersects(cases[i].other), cases[i].intersects) << "case " << i;
        EXPECT_EQ(box.intersects(o.left, o.top, o.width, o.height), cases[i].intersects) << "case " << i;
        // The rectangle, four-integer and point-plus-area forms must all give the same answer.
        EXPECT_EQ(box.intersects(P(o.left, o.top), o.area()), cases[i].intersects) << "case " << i;
        EXPECT_EQ(box.containsRect(cases[i].other), cases[i].contains) << "case " << i;
        EXPECT_EQ(box.containsRect(o.left, o.top, o.area()), cases[i].contains) << "case " << i;
    }

    struct PointCase {
        KV2Rect rect;
        int x, y;
        bool inside;
    };
    // 10,10 is inside a 10×10 box at 0,0; a zero-width rectangle contains no point, not even its
    // own origin.
    const std::vector<PointCase> points = {
        {KV2Rect(0, 0, 10, 10), 10, 10, true},
        {KV2Rect(0, 0, 10, 10), 0, 0, true},
        {KV2Rect(0, 0, 10, 10), 11, 5, false},
        {KV2Rect(0, 0, 10, 10), 5, -1, false},
        {KV2Rect(0, 0, 0, 10), 0, 0, false},  // empty: no point at all
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].rect.containsPoint(points[i].x, points[i].y), points[i].inside) << "point " << i;
        EXPECT_EQ(points[i].rect.containsPoint(P(points[i].x, points[i].y)), points[i].inside) << "point " << i;
    }
}

TEST(KV2Rect, NilArgumentsRaiseOnlyWhenRead) {
    const KV2Rect box(0, 0, 10, 10);
    // The empty rectangle answers false without reading the nil point, while the non-empty box
    // reads it and throws.
    EXPECT_FALSE(KV2Rect(0, 0, 0, 10).containsPoint(std::shared_ptr<KV2Point>()));
    EXPECT_THROW(box.containsPoint(std::shared_ptr<KV2Point>()), platform::NilObjectException);
    // The position above or left of the box decides before the area is read.
    EXPECT_FALSE(box.containsRect(P(-1, 0), std::shared_ptr<KV2Area>()));
    EXPECT_FALSE(box.containsRect(3, -2, std::shared_ptr<KV2Area>()));
    EXPECT_THROW(box.containsRect(P(1, 1), std::shared_ptr<KV2Area>()), platform::NilObjectException);
    EXPECT_THROW(box.intersects(std::shared_ptr<KV2Rect>()), platform::NilObjectException);
    EXPECT_THROW(box.equal(nullptr), platform::NilObjectException);

    KV2Rect moved(5, 6, 7, 8);
    // A nil position moves the rectangle to 0,0 and keeps its size, with no exception.
    moved.position(nullptr);
    EXPECT_EQ(values(moved), "0,0,7,8");
    KV2Rect target(1, 2, 3, 4);
    // A nil bounds rectangle throws before the corner is applied, leaving all four values
    // unchanged.
    EXPECT_THROW(target.resize(nullptr, KV2Codes::tlft, 50, 50), platform::NilObjectException);
    EXPECT_EQ(values(target), "1,2,3,4");
}

TEST(KV2Rect, IntersectionAndEdgeSetters) {
    EXPECT_EQ(values(*KV2Rect(0, 0, 10, 10).intersection(R(5, 5, 10, 10))), "5,5,5,5");
    auto apart = KV2Rect(0, 0, 10, 10).intersection(R(20, 20, 5, 5));
    // Rectangles that do not meet still give a result: left max(0,20)=20, right min(10,25)=10, so
    // the width is −10, and it reports empty.
    EXPECT_EQ(values(*apart), "20,20,-10,-10");
    EXPECT_TRUE(apart->empty());
    EXPECT_EQ(values(*KV2Rect(0, 0, 10, 10).intersection(P(5, 5), std::make_shared<KV2Area>(10, 10))),
              "5,5,5,5");

    KV2Rect a(10, 0, 5, 5);
    // Setting an edge keeps the opposite one: right 30 with left 10 gives width 20, and bottom 2
    // with top 10 gives height −8.
    a.right(30);
    EXPECT_EQ(a.width, 20);
    KV2Rect b(0, 10, 5, 5);
    b.bottom(2);
    EXPECT_EQ(b.height, -8);
    // The difference of each value: 10−5, 10−5, 20−10, 20−10.
    EXPECT_EQ(values(*KV2Rect(10, 10, 20, 20).deltaOfRect(R(5, 5, 10, 10))), "5,5,10,10");

    const KV2Rect c(10, 20, 30, 40);
    EXPECT_EQ(c.topLeft()->description(), "10,20");
    // Corners add width and height: right is 10+30=40 and bottom is 20+40=60.
    EXPECT_EQ(c.topRight()->description(), "40,20");
    EXPECT_EQ(c.bottomLeft()->description(), "10,60");
    EXPECT_EQ(c.bottomRight()->description(), "40,60");
}

TEST(KV2Rect, ExpandUnionAndAddRect) {
    struct Case {
        bool horizontal, vertical, nilPinning;
        int dx, dy;
        std::string expected;
    };
    // With nil pinning the size just grows, 20+4=24 and 20+2=22. A centre pin also moves that side
    // back, such as left 10−2=8 for dx 4. Without either centre pin nothing changes, and the Left
    // flag plays no part.
    const std::vector<Case> cases = {
        {false, false, true, 4, 2, "10,10,24,22"},   // nil: grows right and down
        {true, false, false, 4, 2, "8,10,24,20"},    // about the horizontal centre
        {false, true, false, 4, 2, "10,9,20,22"},
        {false, false, false, 4, 2, "10,10,20,20"},  // no centre pin: unchanged
        {true, true, false, 5, -3, "7,11,25,17"},    // odd halves truncate toward zero
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        KV2Rect r(10, 10, 20, 20);
        std::shared_ptr<KV2Pinning> pins;
        if (!cases[i].nilPinning) {
            pins = std::make_shared<KV2Pinning>();
            pins->Center_Horizontal = cases[i].horizontal;
            pins->Center_Vertical = cases[i].vertical;
            pins->Left = true;  // not consulted
        }
        r.expand(cases[i].dx, cases[i].dy, pins);
        EXPECT_EQ(values(r), cases[i].expected) << "case " << i;
    }

    KV2Rect acc;
    // addRect on a default rectangle takes the first rectangle as it is. The second is a union:
    // left 10, top 0, right 35, bottom 15, giving 10,0,25,15.
    acc.addRect(R(10, 10, 5, 5));
    EXPECT_EQ(values(acc), "10,10,5,5");
    acc.addRect(R(30, 0, 5, 5));
    EXPECT_EQ(values(acc), "10,0,25,15");
    KV2Rect uni;
    // expand with a rectangle keeps the default origin 0,0 in the union, giving 0,0,15,15, unlike
    // addRect.
    uni.expand(R(10, 10, 5, 5));
    EXPECT_EQ(values(uni), "0,0,15,15");
}

TEST(KV2Rect, ResizeMovesTheNamedCorner) {
    struct Case {
        int32_t corner;
        std::string small, large;
    };
    // Each result replaces 1,2,3,4 entirely. Bounds of 10×10 grow to 50×40 by moving the named
    // corner, so for tlft the bottom right stays at 110,110 and left is 110−50=60, top 110−40=70.
    // Bounds of 60×50 already exceed 50×40 and are taken as they are, and an unknown corner code
    // just copies the bounds.
    const std::vector<Case> cases = {
        {KV2Codes::tlft, "60,70,50,40", "100,100,60,50"},
        {KV2Codes::trgt, "100,70,50,40", "100,100,60,50"},
        {KV2Codes::blft, "60,100,50,40", "100,100,60,50"},
        {KV2Codes::brgt, "100,100,50,40", "100,100,60,50"},
        {KV2Code("xxxx"), "100,100,10,10", "100,100,60,50"},
    };
    for (const auto& c : cases) {
        KV2Rect r(1, 2, 3, 4);
        r.resize(R(100, 100, 10, 10), c.corner, 50, 40);
        EXPECT_EQ(values(r), c.small) << KV2CodeText(c.corner);
        r.resize(R(100, 100, 60, 50), c.corner, 50, 40);
        EXPECT_EQ(values(r), c.large) << KV2CodeText(c.corner);
    }
}

TEST(KV2Rect, TextFormReadsBackAndSaturates) {
    const int32_t max = std::numeric_limits<int32_t>::max();
    struct Case {
        std::string text, expected;
    };
    // Four numbers set all values; two set width and height at 0,0; any other count gives zeros.
    // Leading blanks are skipped, a non-number reads 0, and fractions drop toward zero (−3.9 gives
    // −3).
    const std::vector<Case> cases = {
        {"1,2,3,4", "1,2,3,4"},
        {"30,40", "0,0,30,40"},
        {"1,2,3", "0,0,0,0"},
        {"", "0,0,0,0"},
        {"1,2,3,4,5", "0,0,0,0"},
        {" 7,x,2.9,-3.9", "7,0,2,-3"},
    };
    for (const auto& c : cases) EXPECT_EQ(values(KV2Rect(c.text)), c.expected) << c.text;
    // Out-of-range pieces saturate instead of overflowing.
    KV2Rect huge("99999999999,-99999999999");
    EXPECT_EQ(huge.width, max);
    EXPECT_EQ(huge.height, std::numeric_limits<int32_t>::min());

    const KV2Rect r(1, 2, 3, 4);
    EXPECT_EQ(r.description(), "1,2,3,4");
    // description parses back through the string constructor into an equal rectangle.
    EXPECT_TRUE(KV2Rect(r.description()).equal(r.copy()));
    EXPECT_EQ(KV2Rect(-5, 0, 0, 3).description(), "-5,0,0,3");
}

TEST(KV2TagRect, NewRectanglesCarryNoTagAndEqualIgnoresIt) {
    auto a = std::make_shared<KV2TagRect>(1, 2, 3, 4);
    a->Tag = "thumb";
    auto b = std::make_shared<KV2TagRect>(1, 2, 3, 4);
    b->Tag = "track";
    // equal compares only position and size, so different tags still match.
    EXPECT_TRUE(a->equal(b));
    auto copy = a->copy();
    // copy returns a plain KV2Rect, not a KV2TagRect, though its four values are kept.
    EXPECT_EQ(std::dynamic_pointer_cast<KV2TagRect>(copy), nullptr);
    EXPECT_EQ(values(*copy), "1,2,3,4");
    a->offset(1, 1);
    // Moving the tagged rectangle keeps its tag, and the earlier copy keeps left 1.
    EXPECT_EQ(a->Tag.StringValue(), "thumb");
    EXPECT_EQ(copy->left, 1);  // the copy is independent
}
