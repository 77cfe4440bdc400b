/*
 * Tests for the base layout object, the ruler and the mirror that stands in for other content.
 * They pin down how an object's size is clamped, how attribute lookups treat stored nil values and
 * missing keys, and which operations throw NilObjectException when a dictionary or referenced
 * content is absent. The mirror tests show that a mirror shares size and style with its content
 * but keeps its own position.
 */
#include <gtest/gtest.h>

#include "layout/LYTMirrorContent.h"
#include "layout/LYTObject.h"
#include "layout/LYTRuler.h"
#include "platform/Exceptions.h"

using platform::Variant;

TEST(LYTObject, NewObjectIsEmptyAndItsPlaceholderDrawsNothing) {
    auto o = LYTObject::make<LYTObject>();
    EXPECT_EQ(o->getWidth(), 0.0);
    EXPECT_EQ(o->getHeight(), 0.0);
    ASSERT_TRUE(o->properties);
    EXPECT_EQ(o->properties->Count(), 0);
    // Nothing to draw: not even a context is needed.
    EXPECT_TRUE(o->Render(nullptr, 0, 0, nullptr));
}

// After SetWidth(2.5), raising Width to 3.0 still gives 2.5, so a bound caps the nominal value.
// Setting MinWidth to 4.0 then lifts the result above that cap, so the lower bound wins when the
// two conflict.
TEST(LYTObject, SizeIsNominalLimitedByBoundsLowerBoundWinning) {
    LYTObject o;
    o.SetWidth(2.5);
    EXPECT_EQ(o.getWidth(), 2.5);
    o.Width = 3.0;
    EXPECT_EQ(o.getWidth(), 2.5);
    o.MinWidth = 4.0;
    EXPECT_EQ(o.getWidth(), 4.0);
    o.Height = 9.0;  // upper bound 0.0: the lower bound decides
    EXPECT_EQ(o.getHeight(), 0.0);
}

// A key stored with a nil value counts as found, so the fallback 7 is returned only while the key
// is absent.
TEST(LYTObject, FindAttributeTellsStoredNilFromMissingKey) {
    auto o = LYTObject::make<LYTObject>();
    EXPECT_EQ(o->FindAttribute("text-size", Variant(7)), Variant(7));
    o->properties->Value("text-size", Variant());
    EXPECT_TRUE(o->FindAttribute("text-size", Variant(7)).IsNil());
}

// An object built by its plain constructor has no properties dictionary, unlike one from make, so
// looking up an attribute throws. Inheriting from a null source throws as well.
TEST(LYTObject, StyleOperationsWithoutConstructorRaiseNil) {
    LYTObject bare;
    EXPECT_THROW(bare.FindAttribute("x", Variant()), platform::NilObjectException);
    auto o = LYTObject::make<LYTObject>();
    EXPECT_THROW(o->inheritDefaults(nullptr), platform::NilObjectException);
}

// Keys only the receiver holds survive, keys both hold take the source's value, and MinWidth and
// name keep the receiver's own values while the other sizes and the tag are copied.
TEST(LYTObject, InheritDefaultsCopiesStyleSizesAndTagButNotMinWidthOrName) {
    auto source = LYTObject::make<LYTObject>();
    auto receiver = LYTObject::make<LYTObject>();
    source->properties->Value("text-font", "Times");
    source->properties->Value("text-size", 12);
    receiver->properties->Value("text-size", 9);
    receiver->properties->Value("text-weight", "bold");
    source->Width = 1.0;
    source->Height = 2.0;
    source->MaxWidth = 3.0;
    source->MaxHeight = 4.0;
    source->MinHeight = 0.5;
    source->MinWidth = 0.75;
    source->name = "src";
    source->tag = Variant("tagged");
    receiver->MinWidth = 0.25;
    receiver->name = "mine";

    receiver->inheritDefaults(source);
    EXPECT_EQ(receiver->FindAttribute("text-font", Variant()), Variant("Times"));
    EXPECT_EQ(receiver->FindAttribute("text-size", Variant()), Variant(12));
    EXPECT_EQ(receiver->FindAttribute("text-weight", Variant()), Variant("bold"));
    EXPECT_EQ(receiver->Width, 1.0);
    EXPECT_EQ(receiver->Height, 2.0);
    EXPECT_EQ(receiver->MaxWidth, 3.0);
    EXPECT_EQ(receiver->MaxHeight, 4.0);
    EXPECT_EQ(receiver->MinHeight, 0.5);
    EXPECT_EQ(receiver->MinWidth, 0.25);
    EXPECT_EQ(receiver->name, "mine");
    EXPECT_EQ(receiver->tag, Variant("tagged"));

    // Copies, not a shared dictionary.
    source->properties->Value("text-color", 0xFF0000);
    EXPECT_FALSE(receiver->properties->HasKey("text-color"));
}

TEST(LYTRuler, ConvertsPerAxisAndZeroForUnknownAxes) {
    LYTRuler r;
    EXPECT_DOUBLE_EQ(r.inchesToPixels(1.5, 1), 108.0);
    EXPECT_DOUBLE_EQ(r.pixelsToInches(36, 2), 0.5);
    EXPECT_EQ(r.inchesToPixels(1.5, 3), 0.0);
    EXPECT_EQ(r.pixelsToInches(36, 0), 0.0);
    r.horizontalResolution = 300.0;
    EXPECT_DOUBLE_EQ(r.inchesToPixels(1.5, 1), 450.0);
    EXPECT_DOUBLE_EQ(r.inchesToPixels(1.5, 2), 108.0);
    EXPECT_DOUBLE_EQ(r.pixelsToInches(450.0, 1), 1.5);
}

// Two mirrors of one content share its size, so a width set through one is seen by the content and
// by the other mirror. Position is copied once at creation and is independent afterwards.
TEST(LYTMirrorContent, SharesSizeWithItsContentButKeepsItsOwnPosition) {
    auto content = LYTObject::make<LYTContent>();
    content->properties->Value("text-size", 14);
    content->tag = Variant(5);
    content->position_x = 1.0;
    content->position_y = 2.0;
    content->Inline = true;
    content->SetWidth(3.0);
    content->SetHeight(0.5);

    auto a = LYTMirrorContent::initWithContent(content);
    auto b = LYTMirrorContent::initWithContent(content);
    EXPECT_TRUE(a->Inline);
    EXPECT_EQ(a->position_x, 1.0);
    EXPECT_EQ(a->position_y, 2.0);
    EXPECT_EQ(a->tag, Variant(5));
    EXPECT_EQ(a->properties->Value("text-size"), Variant(14));
    EXPECT_EQ(a->MinWidth, 0.0);  // its own, not copied

    a->SetWidth(4.0);
    EXPECT_EQ(content->getWidth(), 4.0);
    EXPECT_EQ(b->getWidth(), 4.0);
    EXPECT_EQ(b->getHeight(), 0.5);

    a->position_x = 6.0;
    EXPECT_EQ(content->position_x, 1.0);
    EXPECT_EQ(b->position_x, 1.0);

    // AutoSize through the mirror leaves the shared width at 4.0 here.
    a->AutoSize(1.0, 1.0, std::make_shared<LYTRuler>());
    EXPECT_EQ(content->getWidth(), 4.0);
    EXPECT_EQ(a->getWidth(), 4.0);

    // Style questions go to the content.
    content->properties->Value("text-font", "Times");
    EXPECT_EQ(a->FindAttribute("text-font", Variant()), Variant("Times"));
}

// Without content a mirror cannot be created, measured or drawn: each of these throws
// NilObjectException.
TEST(LYTMirrorContent, WithoutContentRaisesNil) {
    EXPECT_THROW(LYTMirrorContent::initWithContent(nullptr), platform::NilObjectException);
    auto mirror = LYTObject::make<LYTMirrorContent>();
    EXPECT_THROW(mirror->getWidth(), platform::NilObjectException);
    EXPECT_THROW(mirror->Render(nullptr, 0, 0, nullptr), platform::NilObjectException);
}
