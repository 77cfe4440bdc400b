/*
 * Tests the platform Date type: out-of-range fields carry into the next larger field, weekdays
 * count from Sunday, seconds count from 1904-01-01, and there are locale-dependent text forms plus
 * the ParseDate and ParseSQLDateTime readers. The locale and the current time come from ClockSeam;
 * each test sets them, and ClockGuard clears them on scope exit so a later test inherits neither.
 * Parse tests start every target at 2000-01-01 08:00. A refused text must leave that value intact,
 * and an accepted one must also reset the time to midnight.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Date.h"
#include "platform/testing/ClockSeam.h"

using namespace platform;

namespace {
// Created first in a test, so its destructor runs even when an ASSERT returns early.
struct ClockGuard {
    ~ClockGuard() {
        ClockSeam::SetTestNow(std::nullopt);
        ClockSeam::SetLocaleName("");
    }
};

// Hour, minute and second default to zero, so a date-only check also demands midnight.
void expectFields(const Date& d, int y, int mo, int day, int h = 0, int mi = 0, int s = 0) {
    EXPECT_EQ(d.Year(), y);
    EXPECT_EQ(d.Month(), mo);
    EXPECT_EQ(d.Day(), day);
    EXPECT_EQ(d.Hour(), h);
    EXPECT_EQ(d.Minute(), mi);
    EXPECT_EQ(d.Second(), s);
}
}  // namespace

// Day 0 is the last day of the previous month: 28 in 2026 and 29 in leap 2024. Month 13 rolls into
// January of the next year. Day -1 of January 2026 steps two days back from Jan 1 to Dec 30.
// Second 60 at 23:59 on Dec 31 carries through every field into the new year.
TEST(DateTest, OutOfRangeFieldsNormalise) {
    expectFields(Date(2026, 3, 0), 2026, 2, 28);
    expectFields(Date(2024, 3, 0), 2024, 2, 29);
    expectFields(Date(2026, 13, 1), 2027, 1, 1);
    expectFields(Date(2026, 0, 1), 2025, 12, 1);
    expectFields(Date(2026, 1, -1), 2025, 12, 30);
    expectFields(Date(2026, 12, 31, 23, 59, 60), 2027, 1, 1, 0, 0, 0);
    expectFields(Date(2026, 1, 1, 0, 0, -1), 2025, 12, 31, 23, 59, 59);
    expectFields(Date(2026, 1, 31, 25), 2026, 2, 1, 1);

    Date d(2026, 1, 31);
    d.SetMonth(2);  // February 31 is March 3
    expectFields(d, 2026, 3, 3);
    // Day 3 + 30 is March 33, two days past March's 31, so the result is April 2.
    d.SetDay(d.Day() + 30);
    expectFields(d, 2026, 4, 2);
}

// DayOfWeek runs from 1 for Sunday to 7 for Saturday, so the Wednesday 1969-12-31 gives 4.
TEST(DateTest, DayOfWeekStartsOnSundayAndDayOfYear) {
    EXPECT_EQ(Date(2026, 12, 13).DayOfWeek(), 1);  // Sunday
    EXPECT_EQ(Date(2026, 12, 19).DayOfWeek(), 7);  // Saturday
    EXPECT_EQ(Date(1904, 1, 1).DayOfWeek(), 6);    // Friday
    EXPECT_EQ(Date(1969, 12, 31).DayOfWeek(), 4);
    // 2024 is a leap year, so its last day is 366.
    EXPECT_EQ(Date(2024, 12, 31).DayOfYear(), 366);
    EXPECT_EQ(Date(2026, 1, 1).DayOfYear(), 1);
}

// The zero point is 1904-01-01 00:00:00. One day and one second later gives 86400 + 1 = 86401, and
// any earlier moment is negative.
TEST(DateTest, TotalSecondsCountFrom1904AndRoundTrip) {
    EXPECT_EQ(Date(1904, 1, 1).TotalSeconds(), 0);
    EXPECT_EQ(Date(1904, 1, 2, 0, 0, 1).TotalSeconds(), 86401);
    EXPECT_EQ(Date(1903, 12, 31, 23, 59, 59).TotalSeconds(), -1);
    // 2001-01-01 is 35430 days after 1904-01-01.
    EXPECT_EQ(Date(2001, 1, 1).TotalSeconds(), int64_t(35430) * 86400);
    Date d(1904, 1, 1);
    // SetTotalSeconds inverts TotalSeconds, so the round trip restores every field.
    d.SetTotalSeconds(Date(2026, 12, 14, 6, 30, 15).TotalSeconds());
    expectFields(d, 2026, 12, 14, 6, 30, 15);
    // Ordering compares instants to the second, not only the dates.
    EXPECT_LT(Date(2026, 1, 1), Date(2026, 1, 1, 0, 0, 1));
}

TEST(DateTest, TextForms) {
    ClockGuard guard;
    ClockSeam::SetLocaleName("en_US");
    const Date d(2026, 3, 7, 14, 5, 9);
    // ShortDate and LongDate follow the locale set through ClockSeam. SQLDate and SQLDateTime pad
    // to two digits, so 3 becomes "03" and 9 becomes "09".
    EXPECT_EQ(d.ShortDate(), "3/7/2026");
    EXPECT_EQ(d.LongDate(), "Saturday, March 7, 2026");
    EXPECT_EQ(d.SQLDate(), "2026-03-07");
    EXPECT_EQ(d.SQLDateTime(), "2026-03-07 14:05:09");
    // The same Date changes its short form once the locale changes, so the format is read at each
    // call.
    ClockSeam::SetLocaleName("de_DE");
    EXPECT_EQ(d.ShortDate(), "07.03.2026");
}

TEST(DateTest, ParseDateAcceptsTheShortFormWithFourDigitYear) {
    ClockGuard guard;
    ClockSeam::SetLocaleName("en_US");
    struct Case {
        const char* text;
        bool ok;
        int y, m, d;
    } cases[] = {
        {"3/7/2026", true, 2026, 3, 7},
        {" 03/07/2026 ", true, 2026, 3, 7},
        {"12/31/1999", true, 1999, 12, 31},
        {"2/29/2024", true, 2024, 2, 29},
        {"2/29/2026", false, 0, 0, 0},
        {"13/1/2026", false, 0, 0, 0},
        {"3/7/26", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"today", false, 0, 0, 0},
        {"2026-03-07", false, 0, 0, 0},
    };
    // "2/29/2026" is refused although the constructor would normalise it, so ParseDate validates
    // the day. A two-digit year, ISO order and extra words are refused as well.
    for (const auto& c : cases) {
        Date result(2000, 1, 1, 8, 0, 0);
        EXPECT_EQ(ParseDate(c.text, result), c.ok) << c.text;
        if (c.ok)
            expectFields(result, c.y, c.m, c.d);
        else
            expectFields(result, 2000, 1, 1, 8);
    }
    // What ShortDate writes, ParseDate reads back.
    Date back(2000, 1, 1);
    ASSERT_TRUE(ParseDate(Date(2031, 11, 2).ShortDate(), back));
    expectFields(back, 2031, 11, 2);
}

// Dates as people in each locale type them: one or two digits for the day
// and the month, the locale's separators (blanks around them allowed), the
// year in full; direction marks in the locale's own form are not typed.
TEST(DateTest, ParseDateReadsEachLocalesShortFormLeniently) {
    ClockGuard guard;
    // Field order follows the locale: day first for de_DE and en_GB, month first for en_US, year
    // first for ja_JP, ko_KR and sv_SE. ar_EG also accepts Arabic-Indic digits and right-to-left
    // marks between fields. ko_KR allows a trailing dot, and bg_BG allows its suffix after the
    // year.
    struct Case {
        const char* locale;
        const char* text;
        int y, m, d;  // y 0: refused
    } cases[] = {
        {"de_DE", "1.1.2026", 2026, 1, 1},     {"de_DE", "01.01.2026", 2026, 1, 1},
        {"de_DE", "31.3.2026", 2026, 3, 31},   {"de_DE", "1. 3. 2026", 2026, 3, 1},
        {"de_DE", "1/1/2026", 0, 0, 0},        {"de_DE", "1.1.26", 0, 0, 0},
        {"de_DE", "31.4.2026", 0, 0, 0},       {"de_DE", "1.1.2026.", 0, 0, 0},
        {"de_DE", "001.1.2026", 0, 0, 0},      {"de_DE", "1.1.20266", 0, 0, 0},
        {"fr_FR", "1/1/2026", 2026, 1, 1},     {"fr_FR", "2/3/2026", 2026, 3, 2},
        {"fr_FR", "1.1.2026", 0, 0, 0},        {"en_GB", "1/3/2026", 2026, 3, 1},
        {"en_GB", "29/2/2024", 2024, 2, 29},   {"en_GB", "29/2/2026", 0, 0, 0},
        {"en_GB", "13/13/2026", 0, 0, 0},      {"ja_JP", "2026/1/1", 2026, 1, 1},
        {"ja_JP", "2026/3/31", 2026, 3, 31},   {"ja_JP", "1/1/2026", 0, 0, 0},
        {"ar_EG", "1/3/2026", 2026, 3, 1},
        {"ar_EG", "\u0661/\u0663/\u0662\u0660\u0662\u0666", 2026, 3, 1},
        {"ar_EG", "\u0661\u200F/\u0663\u200F/\u0662\u0660\u0662\u0666", 2026, 3, 1},
        {"ar_EG", "1-3-2026", 0, 0, 0},        {"en_US", "3/1/2026", 2026, 3, 1},
        {"en_US", "03/01/2026", 2026, 3, 1},   {"en_US", "3/1/26", 0, 0, 0},
        {"en_US", "3.1.2026", 0, 0, 0},        {"tr_TR", "1.3.2026", 2026, 3, 1},
        {"ko_KR", "2026. 3. 1.", 2026, 3, 1},  {"ko_KR", "2026.3.1", 2026, 3, 1},
        {"bg_BG", "1.03.2026 \u0433.", 2026, 3, 1}, {"bg_BG", "1.3.2026", 2026, 3, 1},
        {"de_DE", "", 0, 0, 0},                {"de_DE", "heute", 0, 0, 0},
        {"sv_SE", "2026-1-5", 2026, 1, 5},     {"sv_SE", "2026-01-05", 2026, 1, 5},
        {"sv_SE", "5-1-2026", 0, 0, 0},        {"sv_SE", "2026-01-", 0, 0, 0},
        {"nl_NL", "5-1-2026", 2026, 1, 5},     {"nl_NL", "05-01-2026", 2026, 1, 5},
        {"nl_NL", "2026-01-05", 0, 0, 0},      {"nl_NL", "5-1-26", 0, 0, 0},
        {"en_CA", "2026-1-5", 2026, 1, 5},     {"fr_CA", "2026-01-05", 2026, 1, 5},
        {"lt_LT", "2026-01-05", 2026, 1, 5},   {"en_CA", "1/5/2026", 0, 0, 0},
        // No language set (LANG=C): the short form names the month.
        {"C", "2 Nov 2031", 2031, 11, 2},      {"C", "31 Feb 2031", 0, 0, 0},
        {"C", "2 Nov 31", 0, 0, 0},            {"C", "2/11/2031", 0, 0, 0},
    };
    for (const auto& c : cases) {
        ClockSeam::SetLocaleName(c.locale);
        Date result(2000, 1, 1, 8, 0, 0);
        // Success is expected exactly when the case gives a year.
        EXPECT_EQ(ParseDate(c.text, result), c.y != 0) << c.locale << " " << c.text;
        if (c.y != 0)
            expectFields(result, c.y, c.m, c.d);
        else
            expectFields(result, 2000, 1, 1, 8);
    }
    // Each locale reads back what it writes.
    for (const char* name : {"de_DE", "fr_FR", "en_GB", "ja_JP", "ar_EG", "en_US", "tr_TR", "ko_KR", "bg_BG",
                             "fa_IR", "hu_HU", "sv_SE", "nl_NL", "en_CA", "fr_CA", "lt_LT", "C"}) {
        ClockSeam::SetLocaleName(name);
        Date back(2000, 1, 1);
        EXPECT_TRUE(ParseDate(Date(2031, 11, 2).ShortDate(), back)) << name << " " << Date(2031, 11, 2).ShortDate();
        expectFields(back, 2031, 11, 2);
    }
}

// Every short date the program writes reads back as that day, in every
// locale Qt offers: each month's first and last day at both ends of the
// years (and February 29), and days strewn across years 1 to 9999 by a
// stride that lands on every day and month in turn. Some locales write
// digits from beyond the Basic Multilingual Plane (Chakma, Adlam).
TEST(DateTest, EveryLocaleReadsBackEveryShortDateItWrites) {
    ClockGuard guard;
    std::vector<Date> dates = {Date(2024, 2, 29), Date(1904, 1, 1), Date(1000, 10, 10), Date(10, 1, 1)};
    for (int year : {1, 9999})
        for (int month = 1; month <= 12; ++month) {
            dates.emplace_back(year, month, 1);
            // Day 0 of the next month is this month's last day. For December, month 13 rolls to
            // day 0 of January of the following year, which gives December 31.
            dates.emplace_back(year, month + 1, 0);  // the month's last day
        }
    // Each step relies on SetDay normalising a huge day count. The loop stops before 9999-12-31,
    // which the month-end dates above already include.
    for (Date day(1, 1, 1); day < Date(9999, 12, 31); day.SetDay(day.Day() + 50021)) dates.push_back(day);

    const std::vector<std::string> locales = ClockSeam::LocaleNames();
    // These locales must exist, so the loop below cannot pass for lack of the scripts it means to
    // cover.
    for (const char* wanted : {"en_Latn_US", "ccp_Cakm_BD", "ccp_Cakm_IN", "ff_Adlm_GN", "ar_Arab_EG"})
        EXPECT_NE(std::find(locales.begin(), locales.end(), wanted), locales.end()) << wanted;
    for (const std::string& name : locales) {
        ClockSeam::SetLocaleName(name);
        for (const Date& date : dates) {
            Date back(2000, 1, 1, 8, 0, 0);
            const std::string text = date.ShortDate();
            // Comparing SQLDateTime compares all six fields, so a read-back that kept 08:00 fails
            // too.
            if (!ParseDate(text, back) || back.SQLDateTime() != date.SQLDateTime()) {
                ADD_FAILURE() << name << " writes " << date.SQLDate() << " as \"" << text << "\" and reads back "
                              << back.SQLDateTime();
                break;  // one date tells the locale's fault
            }
        }
    }
}

// The characters written between a short date's fields, locale by locale:
// the ones a key types while the user writes a date.
TEST(DateTest, ShortDateUsesCharacterTellsTheLocalesSeparators) {
    ClockGuard guard;
    struct Case {
        const char* locale;
        const char* uses;
        const char* not_used;
    } cases[] = {
        {"sv_SE", "-", "/."},  {"nl_NL", "-", "/."}, {"en_CA", "-", "/."}, {"fr_CA", "-", "/."},
        {"lt_LT", "-", "/."},  {"en_US", "/", "-."}, {"de_DE", ".", "-/"}, {"fr_FR", "/", "-."},
        {"ja_JP", "/", "-."},  {"ko_KR", ".", "-/"}, {"hu_HU", ".", "-/"}, {"bg_BG", ".", "-/"},
    };
    for (const auto& c : cases) {
        ClockSeam::SetLocaleName(c.locale);
        // ShortDateUsesCharacter takes a string. Each character is passed alone as a one-character
        // string.
        for (const char* ch = c.uses; *ch; ++ch) EXPECT_TRUE(ShortDateUsesCharacter({*ch})) << c.locale << " " << *ch;
        for (const char* ch = c.not_used; *ch; ++ch)
            EXPECT_FALSE(ShortDateUsesCharacter({*ch})) << c.locale << " " << *ch;
        // Field letters and digits are never separators.
        for (const char* ch : {"d", "M", "y", "1", "", "--"}) EXPECT_FALSE(ShortDateUsesCharacter(ch)) << c.locale << " " << ch;
    }
}

TEST(DateTest, ParseSQLDateTimeReadsOnlyTheStoredForms) {
    Date d(2000, 1, 1);
    // Two stored forms are accepted: "YYYY-MM-DD HH:MM:SS" and "YYYY-MM-DD", each field
    // zero-padded.
    ASSERT_TRUE(ParseSQLDateTime("2026-03-07 14:05:09", d));
    expectFields(d, 2026, 3, 7, 14, 5, 9);
    // The date-only form resets the time from 14:05:09 to midnight.
    ASSERT_TRUE(ParseSQLDateTime("2026-03-08", d));
    expectFields(d, 2026, 3, 8);
    // Unpadded fields, a "T" separator, an invalid day or month, and hour 24 are all refused.
    for (const char* bad : {"", "2026-3-7", "2026-02-30", "2026-03-07T14:05:09", "garbage", "2026-13-01",
                            "2026-03-07 24:00:00"})
        EXPECT_FALSE(ParseSQLDateTime(bad, d)) << bad;
    // Each failed parse left d at the last accepted value.
    expectFields(d, 2026, 3, 8);
}

TEST(DateTest, TestClockFixesNow) {
    ClockGuard guard;
    ClockSeam::SetTestNow(Date(2026, 6, 15, 9, 30, 0));
    // Both the default constructor and NewNow read the fixed test time.
    expectFields(Date(), 2026, 6, 15, 9, 30, 0);
    expectFields(*Date::NewNow(), 2026, 6, 15, 9, 30, 0);
    ClockSeam::SetTestNow(std::nullopt);
    // With the test time cleared, the system clock answers, checked only loosely.
    EXPECT_GE(Date().Year(), 2024);
}
