#include <gtest/gtest.h>

#include "editors/TripFormRules.h"

#include <optional>

namespace {

struct MileageCase {
    const char* starting;
    const char* ending;
    const char* total;
    const char* wantStarting;
    const char* wantEnding;
    const char* wantTotal;
};

// Each row: the three fields before completion and after it.
const MileageCase kMileageCases[] = {
    {"", "12500", "120", "12380", "12500", "120"},      // start from end - total
    {"12380", "", "120", "12380", "12500", "120"},      // end from start + total
    {"12380", "12500", "", "12380", "12500", "120"},    // total from end - start
    {"100", "90", "", "100", "90", "-10"},              // no check of sign
    {"", "90", "100", "-10", "90", "100"},              // negative start written as computed
    {"100", "200", "5", "100", "200", "5"},             // all filled and disagreeing: untouched
    {"", "", "120", "", "", "120"},                     // two empty: nothing happens
    {"", "", "", "", "", ""},                           // three empty: nothing happens
    {" ", "50", "", " ", "50", "50"},                   // blanks count as filled, as 0
    {"abc", "", "7", "abc", "", "7"},                   // no number: nothing computed from it
    {"12380", "12500.7", "", "12380", "12500.7", "120"},  // the total is the stored distance
    {"", "12500.7", "120", "12380", "12500.7", "120"},    // whole readings, as stored
    {"12380.9", "", "120", "12380.9", "12500", "120"},
    {"2147483600", "", "100", "2147483600", "2147483700", "100"},  // double, not 32-bit
    {"", "-0", "0", "0", "-0", "0"},                    // -0 - 0 is zero, written "0"
    {"-0", "", "-0", "-0", "0", "-0"},
    {"1e308", "", "1e308", "1e308", "", "1e308"},       // beyond any double: nothing written
    {"", "1e308", "-1e308", "", "1e308", "-1e308"},
    {"-1e308", "1e308", "", "-1e308", "1e308", ""},
};

TEST(TripFormRules, GuessMilageCompletesTheOneEmptyField) {
    for (const auto& c : kMileageCases) {
        std::string s = c.starting, e = c.ending, t = c.total;
        TripFormRules::GuessMilage(s, e, t);
        EXPECT_EQ(s, c.wantStarting) << c.starting << "|" << c.ending << "|" << c.total;
        EXPECT_EQ(e, c.wantEnding) << c.starting << "|" << c.ending << "|" << c.total;
        EXPECT_EQ(t, c.wantTotal) << c.starting << "|" << c.ending << "|" << c.total;
    }
}

TEST(TripFormRules, StoredReadingRefusesWhatDoesNotFit32Bits) {
    EXPECT_EQ(TripFormRules::StoredReading(""), 0);
    EXPECT_EQ(TripFormRules::StoredReading("12500"), 12500);
    EXPECT_EQ(TripFormRules::StoredReading("12.7"), 12);
    EXPECT_EQ(TripFormRules::StoredReading("-10"), -10);
    EXPECT_EQ(TripFormRules::StoredReading("2147483647"), 2147483647);
    EXPECT_EQ(TripFormRules::StoredReading("-2147483648"), INT32_MIN);
    EXPECT_FALSE(TripFormRules::StoredReading("2147483648"));
    EXPECT_FALSE(TripFormRules::StoredReading("9999999999"));
    EXPECT_FALSE(TripFormRules::StoredReading("-2147483649"));
    EXPECT_FALSE(TripFormRules::StoredReading("1e400"));
    EXPECT_FALSE(TripFormRules::StoredReading("12abc"));  // not its leading digits
    EXPECT_EQ(TripFormRules::StoredReading("  "), 0);
}

TEST(TripFormRules, MapLinksEncodeEveryReservedCharacter) {
    const std::string base = TripFormRules::MapServiceURL;
    EXPECT_EQ(base.rfind("https://", 0), 0u);
    EXPECT_EQ(TripFormRules::RouteMapURL("1 A & B St, Boston, MA 02134", "#5 C+D, Zürich"),
              base + "/maps?saddr=1%20A%20%26%20B%20St%2C%20Boston%2C%20MA%2002134"
                     "&daddr=%235%20C%2BD%2C%20Z%C3%BCrich");
    EXPECT_EQ(TripFormRules::AddressMapURL("a-b.c_d~e/f?g=h"), base + "/maps?q=a-b.c_d~e%2Ff%3Fg%3Dh");
    EXPECT_EQ(TripFormRules::ManagerAddressText("", "", "", ""), ", ,  ");
    EXPECT_EQ(TripFormRules::AddressMapURL(TripFormRules::ManagerAddressText("", "", "", "")),
              base + "/maps?q=%2C%20%2C%20%20");
}

}  // namespace

#include "platform/Date.h"
#include "platform/testing/ClockSeam.h"

namespace {

// Readings as people in each locale type them: grouped readings are read as
// the number they write, anything that is not a number is refused, and the
// completion and the stored values use the same reading.
TEST(TripFormRules, ReadingsFollowTheLocalesGroupingAndRefuseJunk) {
    struct Case {
        const char* locale;
        const char* text;
        std::optional<int32_t> stored;
    };
    const Case cases[] = {
        {"de_DE", "12.345", 12345},   {"de_DE", "12.345,6", 12345}, {"de_DE", "12,7", 12},
        {"de_DE", "12 345", {}},      {"fr_FR", "12 345", 12345},   {"fr_FR", "12\u00A0345", 12345},
        {"fr_FR", "12,345", 12},      {"en_US", "12,345", 12345},   {"en_US", "12.345", 12},
        {"en_GB", "1,234,567", 1234567}, {"ja_JP", "12,345", 12345}, {"ar_EG", "\u0661\u0662\u066C\u0663\u0664\u0665", 12345},
        {"ar_EG", "12345", 12345},    {"en_US", "12abc", {}},       {"de_DE", "12km", {}},
        {"fr_FR", "--5", {}},         {"ja_JP", "inf", {}},         {"en_US", " 12500 ", 12500},
        // "." never a decimal point where it may group thousands: read whole
        // or refused, never cut to its first digits.
        {"de_DE", "12.85", {}},       {"de_DE", "12.845", 12845},   {"fr_FR", "12.845", {}},
        {"nl_NL", "12.5", {}},        {"sv_SE", "12.5", {}},        {"en_US", "12.85", 12},
    };
    for (const auto& c : cases) {
        platform::ClockSeam::SetLocaleName(c.locale);
        EXPECT_EQ(TripFormRules::StoredReading(c.text), c.stored) << c.locale << " " << c.text;
    }
    platform::ClockSeam::SetLocaleName("de_DE");
    std::string s = "12.300", e = "12.345", t;
    EXPECT_TRUE(TripFormRules::GuessMilage(s, e, t));
    EXPECT_EQ(t, "45");
    platform::ClockSeam::SetLocaleName("");
}

}  // namespace

namespace {

class DateKeys : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ClockSeam::SetLocaleName("en_US");
        platform::ClockSeam::SetTestNow(platform::Date(2024, 3, 1, 15, 30, 0));
    }
    void TearDown() override {
        platform::ClockSeam::SetTestNow(std::nullopt);
        platform::ClockSeam::SetLocaleName("");
    }
};

TEST_F(DateKeys, StepOverMonthAndYearEdgesAndFromAnEmptyField) {
    struct Case { const char* key; const char* text; const char* want; };
    const Case cases[] = {
        {"+", "", "3/1/2024"},           // empty: today, not tomorrow
        {"=", "", "3/1/2024"},
        {"-", "", "2/29/2024"},          // empty: yesterday (leap year)
        {"+", "1/31/2024", "2/1/2024"},
        {"+", "2/28/2023", "3/1/2023"},
        {"+", "12/31/2024", "1/1/2025"},
        {"-", "1/1/2024", "12/31/2023"},
        {"-", "3/1/2023", "2/28/2023"},
        {"=", "7/4/2024", "7/5/2024"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(TripFormRules::DateKey(c.key, c.text, out), TripFormRules::DateKeyOutcome::Changed)
            << c.key << " " << c.text;
        EXPECT_EQ(out, c.want) << c.key << " " << c.text;
    }
}

// Where the short date is written with "-", "-" on a text that is not yet
// a whole date is typed; on an empty field or a whole date it is still the
// day-before key, and "+" still beeps on a part of a date.
TEST_F(DateKeys, MinusIsTypedWhileADashedDateIsBeingWritten) {
    using Outcome = TripFormRules::DateKeyOutcome;
    struct Case { const char* locale; const char* key; const char* text; Outcome outcome; const char* want; };
    const Case cases[] = {
        {"sv_SE", "-", "2024", Outcome::NotHandled, ""},
        {"sv_SE", "-", "2024-03", Outcome::NotHandled, ""},
        {"sv_SE", "-", "2024-03-01", Outcome::Changed, "2024-02-29"},
        {"sv_SE", "-", "2024-3-1", Outcome::Changed, "2024-02-29"},
        {"sv_SE", "-", "", Outcome::Changed, "2024-02-29"},
        {"sv_SE", "+", "2024-03", Outcome::Beep, ""},
        {"nl_NL", "-", "1", Outcome::NotHandled, ""},
        {"nl_NL", "-", "1-3", Outcome::NotHandled, ""},
        {"nl_NL", "-", "1-1-2024", Outcome::Changed, "31-12-2023"},
        {"en_CA", "-", "2024", Outcome::NotHandled, ""},
        {"fr_CA", "-", "2024-01", Outcome::NotHandled, ""},
        {"lt_LT", "-", "2024-12", Outcome::NotHandled, ""},
        {"en_US", "-", "3/1", Outcome::Beep, ""},
        {"de_DE", "-", "1.3", Outcome::Beep, ""},
    };
    for (const auto& c : cases) {
        platform::ClockSeam::SetLocaleName(c.locale);
        std::string out;
        EXPECT_EQ(TripFormRules::DateKey(c.key, c.text, out), c.outcome) << c.locale << " " << c.key << " " << c.text;
        EXPECT_EQ(out, c.want) << c.locale << " " << c.key << " " << c.text;
    }
}

TEST_F(DateKeys, NoDateBeepsAndOtherKeysPassThrough) {
    std::string out = "untouched";
    EXPECT_EQ(TripFormRules::DateKey("+", "soon", out), TripFormRules::DateKeyOutcome::Beep);
    EXPECT_EQ(TripFormRules::DateKey("-", "2/30/2024", out), TripFormRules::DateKeyOutcome::Beep);
    EXPECT_EQ(TripFormRules::DateKey("1", "", out), TripFormRules::DateKeyOutcome::NotHandled);
    EXPECT_EQ(TripFormRules::DateKey("/", "3/1/2024", out), TripFormRules::DateKeyOutcome::NotHandled);
    EXPECT_EQ(out, "untouched");
}

}  // namespace
