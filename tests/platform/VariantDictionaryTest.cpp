/*
 * Exercises Variant both as a value and as a key, and the Dictionary built on it. The Variant
 * tests check equality across numeric kinds and widths, equal hashes for equal values, conversions
 * of each kind to integer, text, boolean and double, and recovering held objects only through
 * checked casts. The Dictionary tests run one scenario on a small and a large table. They also
 * check that object keys go by identity through any base, and that copies share the objects they
 * hold.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dictionary.h"
#include "platform/Exceptions.h"
#include "platform/Variant.h"

using platform::Dictionary;
using platform::Variant;

namespace {

// Square and Circle share the Shape base, so a cast to the wrong sibling can be shown to fail.
struct Shape : platform::Object {
    int sides = 0;
};
struct Square : Shape {};
struct Circle : Shape {};
struct Loose {  // not an Object: found back only as its exact class
    int n = 1;
};

}  // namespace

// Numbers compare by value whatever their type: 5, int64 5 and 5.0 are one key, and 0 equals -0.0.
// NaN equals NaN, unlike IEEE comparison, so a NaN key can be found again. Text is case-sensitive,
// and text, numbers, booleans and nil never equal one another: "5" is not 5 and true is not 1.
TEST(Variant, KeyEqualityAcrossKindsAndHashAgrees) {
    auto shape = std::make_shared<Square>();
    auto twin = std::make_shared<Square>();
    struct Case {
        Variant a, b;
        bool equal;
    };
    const std::vector<Case> cases = {
        {5, int64_t{5}, true},
        {5, 5.0, true},
        {int64_t{1} << 40, double(int64_t{1} << 40), true},
        {5, 5.5, false},
        {0, -0.0, true},
        {std::nan(""), std::nan(""), true},
        {uint32_t{0xFFFFFF}, 16777215, true},
        {"abc", std::string("abc"), true},
        {"abc", "ABC", false},
        {"5", 5, false},
        {true, 1, false},
        {true, true, true},
        {Variant(), nullptr, true},
        {Variant(), "", false},
        {Variant(), 0, false},
        {shape, std::static_pointer_cast<Shape>(shape), true},
        {shape, twin, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // Both orders are checked so that equality is proven symmetric.
        EXPECT_EQ(c.a == c.b, c.equal) << "case " << i;
        EXPECT_EQ(c.b == c.a, c.equal) << "case " << i;
        if (c.equal) {
            // Equal values must hash alike, or the hash-indexed dictionary would miss keys that
            // compare equal.
            EXPECT_EQ(c.a.Hash(), c.b.Hash()) << "case " << i;
        }
    }
}

// IntegerValue truncates toward zero (2.5 gives 2), stops at the int32 limits and maps NaN to 0.
// Text is read by its leading number, so "  12abc" gives 12. StringValue writes booleans as "True"
// or "False", drops the fraction of a whole double (5.0 gives "5") and returns text unchanged,
// spaces and all.
TEST(Variant, ConversionsSaturateTruncateAndReadLeadingNumbers) {
    const int32_t max = std::numeric_limits<int32_t>::max();
    const int32_t min = std::numeric_limits<int32_t>::min();
    struct Case {
        Variant value;
        int32_t integer;
        std::string text;
    };
    const std::vector<Case> cases = {
        {Variant(), 0, ""},
        {true, 1, "True"},
        {false, 0, "False"},
        {-42, -42, "-42"},
        {int64_t{5000000000}, max, "5000000000"},
        {int64_t{-5000000000}, min, "-5000000000"},
        {3.9, 3, "3.9"},
        {-3.9, -3, "-3.9"},
        {2.5, 2, "2.5"},
        {5.0, 5, "5"},
        {1e12, max, "1000000000000"},
        {-1e12, min, "-1000000000000"},
        {std::nan(""), 0, "NaN"},
        {"  12abc", 12, "  12abc"},
        {"-7.5", -7, "-7.5"},
        {"1e3", 1000, "1e3"},
        {"+4", 4, "+4"},
        {"abc", 0, "abc"},
        {"", 0, ""},
        {"99999999999", max, "99999999999"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].value.IntegerValue(), cases[i].integer) << "case " << i;
        EXPECT_EQ(cases[i].value.StringValue(), cases[i].text) << "case " << i;
    }
    // Boolean words are read without regard to case. Other text is true when its leading number is
    // nonzero.
    EXPECT_TRUE(Variant("TRUE").BooleanValue());
    EXPECT_FALSE(Variant("false").BooleanValue());
    EXPECT_TRUE(Variant("2").BooleanValue());
    // Any number but zero is true, a negative one too.
    EXPECT_TRUE(Variant("-1").BooleanValue());
    EXPECT_TRUE(Variant(" -0.5 km").BooleanValue());
    EXPECT_FALSE(Variant("0").BooleanValue());
    EXPECT_FALSE(Variant(0.0).BooleanValue());
    EXPECT_DOUBLE_EQ(Variant("2.25x").DoubleValue(), 2.25);
}

// ObjectValue returns null for the wrong class, a non-object or nil. ObjectValueChecked throws
// TypeMismatchException for the first two but returns null for nil. A held object cannot be read
// as text, integer, boolean or double.
TEST(Variant, ObjectsConvertOnlyThroughCheckedCasts) {
    auto square = std::make_shared<Square>();
    square->sides = 4;
    const Variant held(square);
    EXPECT_TRUE(held.IsObject());
    EXPECT_EQ(held.ObjectValue<Shape>().get(), square.get());
    EXPECT_EQ(held.ObjectValue<Square>()->sides, 4);
    EXPECT_EQ(held.ObjectValue<Circle>(), nullptr);
    EXPECT_EQ(held.ObjectValue<Dictionary>(), nullptr);
    EXPECT_THROW(held.ObjectValueChecked<Circle>(), platform::TypeMismatchException);
    EXPECT_EQ(Variant().ObjectValueChecked<Circle>(), nullptr);
    EXPECT_EQ(Variant(5).ObjectValue<Shape>(), nullptr);
    EXPECT_THROW(Variant(5).ObjectValueChecked<Shape>(), platform::TypeMismatchException);

    EXPECT_THROW(held.StringValue(), platform::TypeMismatchException);
    EXPECT_THROW(held.IntegerValue(), platform::TypeMismatchException);
    EXPECT_THROW(held.BooleanValue(), platform::TypeMismatchException);
    EXPECT_THROW(held.DoubleValue(), platform::TypeMismatchException);

    auto loose = std::make_shared<Loose>();
    const Variant other(loose);
    // A class outside platform::Object comes back only as its exact class, never through Shape.
    EXPECT_EQ(other.ObjectValue<Loose>().get(), loose.get());
    EXPECT_EQ(other.ObjectValue<Shape>(), nullptr);
    // A null pointer becomes nil, not a held object.
    EXPECT_TRUE(Variant(std::shared_ptr<Square>()).IsNil());

    // A variant keeps its object alive until it lets go.
    auto circle = std::make_shared<Circle>();
    // The weak pointer shows when the last owner, here the variant, lets go.
    std::weak_ptr<Circle> watch = circle;
    Variant keeper(circle);
    circle.reset();
    EXPECT_FALSE(watch.expired());
    keeper = Variant();
    EXPECT_TRUE(watch.expired());
}

// Both the small (searched) and the large (hash-indexed) table.
class DictionarySizes : public ::testing::TestWithParam<int> {};

// Keys keep insertion order, and storing an existing key replaces its value in place. The int64 7
// key matches Variant(7), so the later uint16 7 store overwrites it and Count stays fill + 3.
// Lookup falls back to its default only for a missing key, while Value and Remove throw for one.
TEST_P(DictionarySizes, OrderNilAndKeysByValue) {
    const int fill = GetParam();
    Dictionary d;
    for (int i = 0; i < fill; ++i) d.Value(1000 + i, i);
    d.Value("b", 1);
    d.Value(int64_t{7}, "seven");
    d.Value("a", Variant());
    d.Value("b", 2);  // keeps its place

    std::vector<Variant> expectTail = {Variant("b"), Variant(7), Variant("a")};
    auto keys = d.Keys();
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(fill) + 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(keys[fill + i] == expectTail[i]);
    EXPECT_EQ(d.Value("b").IntegerValue(), 2);

    // A stored nil is present; a missing key is not.
    EXPECT_TRUE(d.HasKey("a"));
    EXPECT_TRUE(d.Value("a").IsNil());
    EXPECT_TRUE(d.Lookup("a", 9).IsNil());
    EXPECT_FALSE(d.HasKey("A"));
    EXPECT_EQ(d.Lookup("A", 9).IntegerValue(), 9);
    EXPECT_THROW(d.Value("A"), platform::KeyNotFoundException);
    EXPECT_THROW(d.Remove("A"), platform::KeyNotFoundException);

    // Numbers find each other across widths and kinds.
    EXPECT_EQ(d.Value(7).StringValue(), "seven");
    EXPECT_EQ(d.Value(7.0).StringValue(), "seven");
    d.Value(uint16_t{7}, "again");
    EXPECT_EQ(d.Count(), fill + 3);
    EXPECT_EQ(d.Value(int64_t{7}).StringValue(), "again");

    // Removing and storing again puts the key last.
    d.Remove("b");
    EXPECT_FALSE(d.HasKey("b"));
    d.Value("b", 3);
    EXPECT_TRUE(d.Key(d.Count() - 1) == Variant("b"));
    EXPECT_EQ(d.ValueAt(d.Count() - 1).IntegerValue(), 3);
    // With fill 40, this checks that an early key is still found after a removal and a re-store.
    if (fill > 0) {
        EXPECT_EQ(d.Value(1000 + fill - 1).IntegerValue(), fill - 1);
    }
    EXPECT_THROW(d.Key(d.Count()), platform::OutOfBoundsException);
    EXPECT_THROW(d.Key(-1), platform::OutOfBoundsException);

    d.Clear();
    EXPECT_EQ(d.Count(), 0);
    EXPECT_FALSE(d.HasKey(7));
}

INSTANTIATE_TEST_SUITE_P(SmallAndLarge, DictionarySizes, ::testing::Values(0, 40));

// The cast to Shape is the same object, so it finds the value stored under b. Changes to the copy
// leave the original's entries alone, but a dictionary held as a value is shared, not duplicated.
TEST(Dictionary, ObjectKeysByIdentityAndCopiesAreShallow) {
    auto a = std::make_shared<Square>();
    auto b = std::make_shared<Square>();
    auto inner = std::make_shared<Dictionary>();
    Dictionary d;
    d.Value(a, "a");
    d.Value(b, "b");
    d.Value("inner", inner);
    EXPECT_EQ(d.Value(a).StringValue(), "a");
    EXPECT_EQ(d.Value(std::static_pointer_cast<Shape>(b)).StringValue(), "b");

    Dictionary copy = d;
    copy.Value(a, "changed");
    copy.Remove(b);
    EXPECT_EQ(d.Value(a).StringValue(), "a");
    EXPECT_TRUE(d.HasKey(b));
    // Shallow: the nested dictionary is the same object in both.
    EXPECT_EQ(copy.Value("inner").ObjectValue<Dictionary>().get(), inner.get());
}

// With two polymorphic bases, the Host and Receiver parts of one object can sit at different
// addresses. The two variants must still compare and hash as one key in both table kinds, while a
// second Both is a different key.
TEST(Dictionary, AnObjectHeldThroughEitherOfTwoBasesIsOneKey) {
    struct Host {
        virtual ~Host() = default;
        int hosted = 0;
    };
    struct Receiver {
        virtual ~Receiver() = default;
        int received = 0;
    };
    struct Both : Host, Receiver {};
    auto both = std::make_shared<Both>();
    const Variant asHost(std::static_pointer_cast<Host>(both));
    const Variant asReceiver(std::static_pointer_cast<Receiver>(both));
    EXPECT_TRUE(asHost == asReceiver);
    EXPECT_EQ(asHost.Hash(), asReceiver.Hash());
    for (int fill : {0, 40}) {  // searched and hash-indexed tables
        Dictionary d;
        for (int i = 0; i < fill; ++i) d.Value(i, i);
        d.Value(asHost, "both");
        EXPECT_TRUE(d.HasKey(asReceiver)) << fill;
        EXPECT_FALSE(d.HasKey(Variant(std::make_shared<Both>()))) << fill;
    }
}
