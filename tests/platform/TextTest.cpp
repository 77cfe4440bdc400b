/*
 * Checks the text helpers in platform/Text.h one case at a time: formatting numbers by pattern,
 * reading numbers with and without a locale, narrowing and wrapping int32 values, and slicing,
 * trimming, splitting, case folding and searching strings by character. Most tests walk a table of
 * cases and stream the failing input next to each expectation. InStr and TextFinder run over one
 * shared table, so the two searches must agree. The locale test sets a shared locale name through
 * ClockSeam for each case and clears it at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/Text.h"

using namespace platform;

// A pattern has up to three sections split by ';': positive, negative and zero. The negative
// section writes its own marks, so -5 with "#;(#);zero" gives "(5)". Halves round away from zero:
// 2.5 gives "3", -2.5 gives "-3" and -0.5 gives "-1". -0.4 rounds to zero and is written "0", not
// "-0".
TEST(TextFormat, PatternsOverCases) {
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {0, "#", "0"},
        {1234567, "#", "1234567"},
        {-42, "#", "-42"},
        {2.5, "#", "3"},
        {-2.5, "#", "-3"},
        {-0.4, "#", "0"},
        {-0.0, "#", "0"},  // a negative zero is written as zero, in every pattern
        {-0.0, "0.00", "0.00"},
        {-0.0, "#;(#)", "0"},
        {-0.0, "#;-#;0", "0"},
        {0, "#;-#;0", "0"},
        {17, "#;-#;0", "17"},
        {-17, "#;-#;0", "-17"},
        {-2147483648.0, "#;-#;0", "-2147483648"},
        {2147483647, "#", "2147483647"},
        {-2147483648.0, "#", "-2147483648"},
        {1e15, "#", "1000000000000000"},
        {-0.5, "#", "-1"},
        {5, "#;(#);zero", "5"},
        {-5, "#;(#);zero", "(5)"},
        {0, "#;(#);zero", "zero"},
        {1234567.891, "#,###.##", "1,234,567.89"},
        {3.1, "0.00", "3.10"},
        {7, "000", "007"},
        {0.5, "#.#", "0.5"},
        {12, "$#", "$12"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
}

// Val reads the longest leading number and ignores the rest. Leading spaces and tabs are skipped,
// and a sign must touch the digits, so "- 5" and "+-5" give 0. No grouping is read, so "1,234"
// gives 1. An exponent marker with no digits after it is dropped, so "1e" gives 1. "0x10" gives 0
// because only its "0" is a number.
TEST(TextVal, ReadsLeadingNumberLocaleFree) {
    struct Case {
        std::string text;
        double expected;
    } cases[] = {
        {"", 0},          {"abc", 0},       {"42", 42},       {"  -17 miles", -17}, {"+3", 3},
        {"3.25", 3.25},   {".5", 0.5},      {"5.", 5},        {"1e3", 1000},        {"2E-2", 0.02},
        {"1e", 1},        {"12abc", 12},    {"-", 0},         {"1,234", 1},         {"0042", 42},
        {"- 5", 0},       {"7.5e+1x", 75},  {"\t9", 9},
        // Words the standard reader takes for numbers are no numbers here.
        {"inf", 0},       {"-inf", 0},      {"INFINITY", 0},  {"nan", 0},           {"nan(1)", 0},
        {"+-5", 0},       {"--5", 0},       {" +.5", 0.5},    {"0x10", 0},          {"5.e3", 5000},
        {".e5", 0},       {".", 0},         {"1e+", 1},       {"1e-x", 1},          {"1E5", 100000},
        // Beyond a double's range: infinity when too large, zero when too small.
        {"1e400", std::numeric_limits<double>::infinity()},
        {"-1e400", -std::numeric_limits<double>::infinity()},
        {"1e-400", 0},
        // The exponent's sign alone does not tell which.
        {"0." + std::string(400, '0') + "1", 0},
        {"1" + std::string(400, '0') + "e-5", std::numeric_limits<double>::infinity()},
        {"1e-99999999999999999999", 0},
        // Exponents at the limits of a 64-bit integer saturate, never wrap.
        {"0.1e-9223372036854775808", 0},
        {"-0.1e-9223372036854775808", 0},
        {"0.1e-99999999999999999999", 0},
        {"11e9223372036854775807", std::numeric_limits<double>::infinity()},
        {"-11e+9223372036854775807", -std::numeric_limits<double>::infinity()},
        {"1" + std::string(400, '0') + "e9223372036854775807", std::numeric_limits<double>::infinity()},
        {"1" + std::string(400, '0') + "e-9223372036854775808", 0},
        {"0.1e-9223372036854775807", 0},
        {"1e9223372036854775807", std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.expected) << "'" << c.text << "'";
}

// 2.9 and -2.9 become 2 and -2. Values past either int32 limit, infinity included, stop at that
// limit. 2147483647.5 truncates to the maximum itself, without saturating.
TEST(TextNumbers, ToInt32TruncatesSaturatesAndMapsNaNToZero) {
    EXPECT_EQ(ToInt32(2.9), 2);
    EXPECT_EQ(ToInt32(-2.9), -2);
    EXPECT_EQ(ToInt32(0.5), 0);
    EXPECT_EQ(ToInt32(3e9), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ToInt32(-3e9), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(ToInt32(std::numeric_limits<double>::infinity()), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ToInt32(std::nan("")), 0);
    EXPECT_EQ(ToInt32(2147483647.5), 2147483647);
}

// Unlike ToInt32 these wrap modulo 2^32. WrapNarrow32 keeps the low 32 bits, so 2^32 + 5 gives 5
// and -1 stays -1.
TEST(TextNumbers, WrappingArithmetic) {
    const int32_t max = std::numeric_limits<int32_t>::max();
    const int32_t min = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(WrapAdd32(max, 1), min);
    EXPECT_EQ(WrapSub32(min, 1), max);
    EXPECT_EQ(WrapSub32(100, 120), -20);
    EXPECT_EQ(WrapNarrow32(int64_t(1) << 32), 0);
    EXPECT_EQ(WrapNarrow32((int64_t(1) << 32) + 5), 5);
    EXPECT_EQ(WrapNarrow32(-1), -1);
}

// Whole numbers print with no decimal part, and negative zero prints as "0".
TEST(TextNumbers, Str) {
    EXPECT_EQ(Str(42), "42");
    EXPECT_EQ(Str(-0.0), "0");
    EXPECT_EQ(Str(1.5), "1.5");
    EXPECT_EQ(Str(-7), "-7");
}

// A no-break space and an em space at the ends are removed like ASCII white space. The two inner
// spaces of "a  b" stay.
TEST(TextStrings, TrimRemovesUnicodeSpaceAtEndsOnly) {
    EXPECT_EQ(Trim("  a  b \t\n"), "a  b");
    EXPECT_EQ(Trim("\u00a0x\u2003"), "x");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(LTrim("  x  "), "x  ");
    EXPECT_EQ(RTrim("  x  "), "  x");
}

// An empty source gives no pieces, while "," alone gives two empty ones. A multi-character
// delimiter is matched whole. An empty delimiter splits into characters and keeps the two-byte "é"
// as one piece.
TEST(TextStrings, SplitAndJoin) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Split("1,2,,3", ","), (V{"1", "2", "", "3"}));
    EXPECT_EQ(Split("a", ","), (V{"a"}));
    EXPECT_EQ(Split("", ","), V{});
    EXPECT_EQ(Split("a, b", ", "), (V{"a", "b"}));
    EXPECT_EQ(Split(",", ","), (V{"", ""}));
    EXPECT_EQ(Split("aé", ""), (V{"a", "é"}));
    EXPECT_EQ(Join({"a", "b", "c"}, ", "), "a, b, c");
}

// StrComp returns -1, 0 or 1 and ignores case by default, so "apple" sorts before "Banana". With
// CompareMode::Binary, "apple" is greater than "APPLE" because lowercase ASCII letters have higher
// byte values. The loop checks that FoldCase gives equal strings exactly when EqualsIgnoringCase
// reports a match.
TEST(TextStrings, CaseInsensitiveComparisonIsUnicodeAware) {
    EXPECT_TRUE(EqualsIgnoringCase("Boston", "BOSTON"));
    EXPECT_TRUE(EqualsIgnoringCase("Ärger Straße", "ärger STRAßE"));
    EXPECT_FALSE(EqualsIgnoringCase("Boston", "Boston "));
    EXPECT_EQ(StrComp("apple", "APPLE"), 0);
    EXPECT_EQ(StrComp("apple", "Banana"), -1);
    EXPECT_EQ(StrComp("b", "A"), 1);
    EXPECT_EQ(StrComp("apple", "APPLE", CompareMode::Binary), 1);
    for (auto [a, b] : {std::pair{"Boston", "BOSTON"}, {"Ärger", "äRGER"}, {"Σίσυφος", "ΣΊΣΥΦΟΣ"}})
        EXPECT_EQ(FoldCase(a) == FoldCase(b), EqualsIgnoringCase(a, b)) << a;
}

// The result is a 1-based position counted in characters, or 0 for no match or an empty search
// text. The start is 1-based too: in "abab", start 3 finds the second "ab", while start 4 and any
// start past the end find nothing.
TEST(TextStrings, InStrCountsCharactersAndIgnoresCase) {
    EXPECT_EQ(InStr("tb", "b"), 2);
    EXPECT_EQ(InStr("lrtb", "x"), 0);
    EXPECT_EQ(InStr("abc", ""), 0);
    EXPECT_EQ(InStr("Café Roma", "ROMA"), 6);  // é is one character, two bytes
    EXPECT_EQ(InStr("x😀y", "Y"), 3);          // a character outside the BMP
    EXPECT_EQ(InStr(3, "abab", "ab"), 3);
    EXPECT_EQ(InStr(4, "abab", "ab"), 0);
    EXPECT_EQ(InStr(9, "abab", "ab"), 0);
}

// A text searched for in many (TextFinder) is found where InStr finds it,
// in plain ASCII texts (the usual search, taken a faster way) and where a
// character outside ASCII folds to an ASCII letter or is searched for.
TEST(TextStrings, TextFinderFindsWhatInStrFinds) {
    // A search text longer than the source gives 0. "place 12" matches at 23 even though the
    // source goes on to "120". In "STRASSE Straße", "STRAßE" does not match the "SS" at 1 and is
    // found at 9.
    struct Case {
        const char* source;
        const char* find;
        int expected;
    } cases[] = {
        {"tb", "b", 2},
        {"lrtb", "x", 0},
        {"abc", "", 0},
        {"", "a", 0},
        {"ab", "abc", 0},
        {"Monday, March 2, 2026 Place 120 Label 3", "place 12", 23},
        {"abcABCab", "CA", 3},
        {"a-b-B", "-b", 2},
        {"[x]@`{", "@`{", 4},  // neighbours of the letters stay themselves
        {"Café Roma", "ROMA", 6},
        {"x😀y", "Y", 3},
        {"\u212Aelvin", "kelvin", 1},  // the Kelvin sign folds to k
        {"Stra\u017Fe", "STRASE", 1},   // the long s folds to s
        {"STRASSE Straße", "STRAßE", 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InStr(c.source, c.find), c.expected) << c.source << " / " << c.find;
        // TextFinder is built once from the search text and then run on a source. It must give the
        // same answer as the one-shot InStr.
        EXPECT_EQ(TextFinder(c.find).InStr(c.source), c.expected) << c.source << " / " << c.find;
    }
}

// Len, Left, Right and Mid count characters, so "é" counts as one. Mid's start is 1-based, and a
// start past the end gives "". Uppercase can lengthen text: "ß" becomes "SS".
TEST(TextStrings, CharacterPieces) {
    EXPECT_EQ(Len("héllo"), 5);
    EXPECT_EQ(Left("héllo", 2), "hé");
    EXPECT_EQ(Right("héllo", 4), "éllo");
    EXPECT_EQ(Mid("héllo", 2, 2), "él");
    EXPECT_EQ(Mid("héllo", 4), "lo");
    EXPECT_EQ(Mid("abc", 5, 2), "");
    EXPECT_EQ(Uppercase("straße é"), "STRASSE É");
    EXPECT_EQ(ReplaceAll("a'b'c", "'", "''"), "a''b''c");
    EXPECT_EQ(EndOfLine(), "\n");
}

#include "platform/Date.h"
#include "platform/testing/ClockSeam.h"

// Numbers as people in each locale write them, read whole: grouping is read
// as grouping, and text with anything but a number in it is refused.
TEST(TextParseNumber, ReadsTheLocalesDigitGroupingAndRefusesJunk) {
    // Unlike Val, ParseNumber must consume the whole text apart from the space around it, and on
    // failure it leaves value unchanged. A grouping separator must be followed by exactly three
    // digits, so en_US "1,2345" and de_DE "12500.7" fail. Words for infinity and NaN are refused.
    struct Case {
        const char* locale;
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"de_DE", "12.345", true, 12345},       {"de_DE", "12.345,5", true, 12345.5},
        {"de_DE", "-12,5", true, -12.5},        {"de_DE", "12500.7", false, 0},
        {"de_DE", "1.2.3", false, 0},           {"fr_FR", "12 345", true, 12345},
        {"fr_FR", "12\u202F345", true, 12345},  {"fr_FR", "12\u00A0345,5", true, 12345.5},
        {"en_US", "12,345", true, 12345},       {"en_US", "12,345.5", true, 12345.5},
        {"en_US", "1,2345", false, 0},          {"en_US", "12 345", false, 0},
        {"en_GB", "12,345", true, 12345},       {"ja_JP", "12,345", true, 12345},
        {"ar_EG", "\u0661\u0662\u066C\u0663\u0664\u0665", true, 12345},
        {"ar_EG", "\u061C-\u0661\u0660", true, -10},
        {"ar_EG", "12345", true, 12345},        {"en_US", "  -10  ", true, -10},
        {"ar_EG", "\u200F 12345 \u200F", true, 12345},
        {"en_US", "12abc", false, 0},           {"en_US", "abc", false, 0},
        {"en_US", "", false, 0},                {"en_US", "   ", false, 0},
        {"en_US", "inf", false, 0},             {"en_US", "nan", false, 0},
        {"de_DE", "12 km", false, 0},           {"ja_JP", "\u5341", false, 0},
        // Where "." may group thousands it is never a decimal point.
        {"de_DE", "12.85", false, 0},           {"de_DE", "12.845", true, 12845},
        {"nl_NL", "12.85", false, 0},           {"fr_FR", "12.845", false, 0},
        {"fr_FR", "12.5", false, 0},            {"sv_SE", "12.5", false, 0},
        {"en_US", "12.85", true, 12.85},        {"ar_EG", "12.5", true, 12.5},
        {"de_CH", "12.85", true, 12.85},
        // The locale's own digits, and ASCII ones, in every form; another
        // script's digits are no number.
        {"ar_EG", "\u0661\u0662.\u0665", true, 12.5}, {"ar_EG", "1\u0662\u0663", true, 123},
        {"ar_EG", "\u06F1\u06F2", false, 0},       {"fa_IR", "\u06F1\u06F2\u06F3", true, 123},
        {"fa_IR", "\u0661\u0662", false, 0},       {"ccp_BD", "\U00011137\U00011138", true, 12},
        {"en_US", "\u0661\u0662", false, 0},       {"en_US", "\uFF11\uFF12", false, 0},
    };
    for (const auto& c : cases) {
        // The locale is set before each parse, so each row is read by its own locale's rules.
        platform::ClockSeam::SetLocaleName(c.locale);
        double value = -1;
        EXPECT_EQ(platform::ParseNumber(c.text, value), c.ok) << c.locale << " " << c.text;
        EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -1) << c.locale << " " << c.text;
    }
    // Clearing the name stops later tests from running under the last row's locale.
    platform::ClockSeam::SetLocaleName("");
}
