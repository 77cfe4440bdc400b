/*
 * Tests helper functions: dictionary lookup with a default, shallow dictionary copy, building
 * dictionaries from alternating arguments, rectangle sets keyed by object, property queries sent
 * as kv2o_property messages, and menu item snapshots. Nil inputs raise NilObjectException, and
 * wrongly typed entries raise TypeMismatchException.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2Message.h"
#include "korvel/core/Korvel2Extends.h"
#include "korvel/core/Korvel2Utilities.h"
#include "korvel/core/KorvelStandardProperties.h"
#include "support/KorvelFakes.h"
#include "platform/Exceptions.h"
#include "platform/MenuItem.h"

using platform::Dictionary;
using platform::Variant;
using namespace Korvel2Utilities;

// FindValue returns the default only when the dictionary is nil or the key is absent; a key stored
// with nil yields nil. No key 3.0 is stored, so that lookup gets the default.
TEST(Korvel2Extends, FindValueAndCopy) {
    auto d = std::make_shared<Dictionary>();
    d->Value("nil", Variant());
    d->Value("n", 3);
    EXPECT_EQ(Korvel2Extends::FindValue(nullptr, "n", 9).IntegerValue(), 9);
    EXPECT_EQ(Korvel2Extends::FindValue(d, "missing", 9).IntegerValue(), 9);
    EXPECT_TRUE(Korvel2Extends::FindValue(d, "nil", 9).IsNil());
    EXPECT_EQ(Korvel2Extends::FindValue(d, 3.0, 9).IntegerValue(), 9);

    auto shared = std::make_shared<Dictionary>();
    d->Value("inner", shared);
    // Copy makes a new dictionary with the same keys in the same order. Values are not copied, so
    // the nested dictionary is the same object. Replacing a key in the copy still leaves the
    // original at 3.
    auto copy = Korvel2Extends::Copy(d);
    EXPECT_NE(copy, d);
    EXPECT_EQ(copy->Keys().size(), 3u);
    EXPECT_TRUE(copy->Key(0) == Variant("nil"));
    EXPECT_EQ(copy->Value("inner").ObjectValue<Dictionary>(), shared);
    copy->Value("n", 4);
    EXPECT_EQ(d->Value("n").IntegerValue(), 3);
    EXPECT_THROW(Korvel2Extends::Copy(nullptr), platform::NilObjectException);
}

TEST(Korvel2Utilities, MakeDictionaryFromAlternatingArguments) {
    struct Case {
        std::vector<Variant> arguments;
        std::vector<std::pair<Variant, Variant>> expected;
    };
    // Arguments alternate key and value. An unpaired last key is dropped, and a repeated key keeps
    // its later value, so "a", 1, "a", 2 gives one entry of 2.
    const std::vector<Case> cases = {
        {{}, {}},
        {{"a", 1, "b"}, {{"a", 1}}},
        {{"a", 1, "a", 2}, {{"a", 2}}},
        {{KV2Codes::valu, 7, "menu", "x"}, {{KV2Codes::valu, 7}, {"menu", "x"}}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto d = KV2MakeDictionary(cases[i].arguments);
        ASSERT_EQ(d->Count(), static_cast<int>(cases[i].expected.size())) << "case " << i;
        for (std::size_t k = 0; k < cases[i].expected.size(); ++k) {
            EXPECT_TRUE(d->Value(cases[i].expected[k].first) == cases[i].expected[k].second) << "case " << i;
        }
    }
    // A point describes itself as x,y.
    EXPECT_EQ(KV2NewPoint(3, -4)->description(), "3,-4");
}

TEST(Korvel2Utilities, RectangleSetsKeepObjectsNotValues) {
    auto a = std::make_shared<KV2Rect>(1, 2, 3, 4);
    auto twin = std::make_shared<KV2Rect>(1, 2, 3, 4);
    // Keys are the rectangle objects themselves. The repeated a is one key, while twin, equal in
    // value, is another. Reading back gives the objects in the order they were first added.
    RectList list = {a, twin, a};
    auto set = KV2RectListToDictionary(&list);
    EXPECT_EQ(set->Count(), 2);  // a twice is one key; equal values are still two
    auto back = KV2RectListFromDictionary(set);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], a);
    EXPECT_EQ(back[1], twin);
    // A nil list gives an empty dictionary, but a nil dictionary raises. Any key that is not a
    // KV2Rect, whether a string or a point, raises TypeMismatchException.
    EXPECT_EQ(KV2RectListToDictionary(nullptr)->Count(), 0);

    EXPECT_THROW(KV2RectListFromDictionary(nullptr), platform::NilObjectException);
    auto wrong = std::make_shared<Dictionary>();
    wrong->Value("not a rect", Variant());
    EXPECT_THROW(KV2RectListFromDictionary(wrong), platform::TypeMismatchException);
    auto other = std::make_shared<Dictionary>();
    other->Value(std::make_shared<KV2Point>(), Variant());
    EXPECT_THROW(KV2RectListFromDictionary(other), platform::TypeMismatchException);
}

// KV2ObjectGetProperty sends a getp message in category kv2o_property, whose params hold the name
// with a nil value. A handled dictionary reply is searched for the name with the default, a
// handled reply of any other kind is returned as is, and an unhandled result gives the default.
TEST(KorvelStandardProperties, RepliesHandledResultsAndDefaults) {
    KorvelEngineState state;
    auto object = std::make_shared<Recorder>("o", nullptr);
    struct Case {
        bool handled;
        Variant reply;
        Variant expected;  // asking for "left" with default 99
    };
    auto table = std::make_shared<Dictionary>();
    table->Value("left", 5);
    auto without = std::make_shared<Dictionary>();
    without->Value("top", 1);
    const std::vector<Case> cases = {
        {true, table, 5},
        {true, without, 99},          // the reply lacks the key
        {true, Variant(), Variant()},  // handled with a nil reply: nil, not the default
        {true, "plain", "plain"},
        {false, table, 99},            // unhandled: the default
    };
    std::shared_ptr<KV2Message> last;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        object->onMessage = [&](auto&, auto& m) {
            last = m;
            m->reply = cases[i].reply;
            if (cases[i].handled) m->result = Korvel2Engine::Handled;
        };
        EXPECT_TRUE(KorvelStandardProperties::KV2ObjectGetProperty(object, "left", 99) == cases[i].expected)
            << "case " << i;
        EXPECT_EQ(last->category, "kv2o_property");
        EXPECT_EQ(last->selector, KV2Codes::getp);
        EXPECT_TRUE(last->params->HasKey("left"));
        EXPECT_TRUE(last->params->Value("left").IsNil());
    }
    // Nobody to ask: the empty responder chain gives the default.
    EXPECT_EQ(KorvelStandardProperties::KV2ObjectGetProperty(nullptr, "left", 99).IntegerValue(), 99);

    struct HasCase {
        bool handled;
        Variant reply;
        bool expected;
    };
    // KV2ObjectHasProperty is true only for a handled reply that is the boolean true; 1 or the
    // text True do not count. The names become params keys, so "a" given twice makes one key, two
    // in all.
    const std::vector<HasCase> hasCases = {
        {true, true, true}, {true, false, false}, {true, 1, false}, {true, "True", false}, {false, true, false},
    };
    for (std::size_t i = 0; i < hasCases.size(); ++i) {
        object->onMessage = [&](auto&, auto& m) {
            last = m;
            m->reply = hasCases[i].reply;
            if (hasCases[i].handled) m->result = Korvel2Engine::Handled;
        };
        EXPECT_EQ(KorvelStandardProperties::KV2ObjectHasProperty(object, {"a", "b", "a"}), hasCases[i].expected)
            << "case " << i;
        EXPECT_EQ(last->selector, KV2Codes::hasp);
        EXPECT_EQ(last->params->Count(), 2);
    }
}

// The info copies the text, tag and enabled state at call time. Later edits to the item show only
// in a new snapshot.
TEST(Korvel2Utilities, MenuInfoIsASnapshotOfTheItem) {
    auto item = std::make_shared<platform::MenuItem>("Large");
    item->Tag = 24;
    item->Enabled(false);
    auto info = KV2MenuItemToMenuInfo(item);
    EXPECT_FALSE(info->Enabled);
    EXPECT_EQ(info->Text, "Large");
    EXPECT_EQ(info->Tag.IntegerValue(), 24);
    item->Text("Small");
    item->Enabled(true);
    EXPECT_EQ(info->Text, "Large");
    EXPECT_TRUE(KV2MenuItemToMenuInfo(item)->Enabled);
    EXPECT_THROW(KV2MenuItemToMenuInfo(nullptr), platform::NilObjectException);
}
