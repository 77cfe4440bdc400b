/*
 * Checks which trips the combo box's text lets through, under a clock and locale set through
 * ClockSeam. Named ranges such as "Today" or "Last Week" are measured against that clock. A "date
 * to date" text is read in the locale's short date form, and any other text searches the trip's
 * text. Each case writes the filter with Text, then either asks withinRange about one trip date or
 * reads the bounds from GetStartDate and GetEndDate as SQL date-time strings. TearDown clears the
 * clock and locale after every test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/RangeSelectionComboBox.h"
#include "platform/Date.h"
#include "platform/testing/ClockSeam.h"

using platform::Date;
using platform::ClockSeam;

namespace {

class RangeFilter : public ::testing::Test {
protected:
    // ClockSeam is set through static calls, so without this reset a later test would read the
    // time and locale this one left behind.
    void TearDown() override {
        ClockSeam::SetTestNow(std::nullopt);
        ClockSeam::SetLocaleName("");
    }

    // Writes the filter, then asks about one trip date. The search text defaults to empty, so
    // range cases don't depend on any text.
    bool passes(const std::string& filter, const Date& trip, const std::string& search = "") {
        combo.Text(filter);
        return combo.withinRange(std::make_shared<Date>(trip), search);
    }

    // One combo serves every case of a test: each Text call replaces the filter the previous case
    // left.
    RangeSelectionComboBox combo;
};

// One row of the table: `what` labels a failure, `now` is the clock, and `passes` is the expected
// answer for `trip` under `filter`.
struct RangeCase {
    const char* what;
    Date now;
    std::string filter;
    Date trip;
    bool passes;
};

// 2026-12-13 is a Sunday, 2026-12-19 a Saturday.
TEST_F(RangeFilter, NamedRangesOverClockDates) {
    // The rows probe the boundary seconds. With the clock at 2026-12-14 09:00, "Today" covers
    // 00:00:00 through 23:59:59, so 12-13 23:59:59 and 12-15 00:00 fail. Weeks run Sunday to
    // Saturday: on Wednesday 12-16, "Last Week" is 12-06 to 12-12. On 03-31, "Last Month" ends on
    // 02-28.
    const RangeCase cases[] = {
        {"today, first second", Date(2026, 12, 14, 9), "Today", Date(2026, 12, 14, 0, 0, 0), true},
        {"today, last second", Date(2026, 12, 14, 9), "Today", Date(2026, 12, 14, 23, 59, 59), true},
        {"today excludes yesterday", Date(2026, 12, 14, 9), "Today", Date(2026, 12, 13, 23, 59, 59), false},
        {"today excludes tomorrow", Date(2026, 12, 14, 9), "Today", Date(2026, 12, 15), false},
        {"name in lower case", Date(2026, 12, 14, 9), "today", Date(2026, 12, 14), true},
        {"yesterday across a year", Date(2027, 1, 1, 9), "Yesterday", Date(2026, 12, 31, 12), true},
        {"yesterday excludes today", Date(2027, 1, 1, 9), "Yesterday", Date(2027, 1, 1), false},
        {"week starts today on Sunday", Date(2026, 12, 13, 9), "This Week", Date(2026, 12, 13), true},
        {"week on Sunday excludes Saturday before", Date(2026, 12, 13, 9), "This Week",
         Date(2026, 12, 12, 23, 59, 59), false},
        {"week on Sunday runs to Saturday", Date(2026, 12, 13, 9), "This Week",
         Date(2026, 12, 19, 23, 59, 59), true},
        {"week ends today on Saturday", Date(2026, 12, 19, 9), "This Week", Date(2026, 12, 19, 23), true},
        {"week on Saturday excludes Sunday after", Date(2026, 12, 19, 9), "This Week", Date(2026, 12, 20),
         false},
        {"week on Saturday reaches back to Sunday", Date(2026, 12, 19, 9), "This Week", Date(2026, 12, 13),
         true},
        {"last week, its Sunday", Date(2026, 12, 16, 9), "Last Week", Date(2026, 12, 6), true},
        {"last week, its Saturday", Date(2026, 12, 16, 9), "Last Week", Date(2026, 12, 12, 23), true},
        {"last week excludes this Sunday", Date(2026, 12, 16, 9), "Last Week", Date(2026, 12, 13), false},
        {"last week across a year", Date(2027, 1, 2, 9), "Last Week", Date(2026, 12, 20), true},
        {"month, its first", Date(2026, 1, 31, 9), "This Month", Date(2026, 1, 1), true},
        {"month, its last on the 31st", Date(2026, 1, 31, 9), "This Month", Date(2026, 1, 31, 23), true},
        {"month excludes the next month", Date(2026, 1, 31, 9), "This Month", Date(2026, 2, 1), false},
        {"December ends on the 31st", Date(2026, 12, 5, 9), "This Month", Date(2026, 12, 31, 23, 59, 59),
         true},
        {"last month in January is December", Date(2026, 1, 15, 9), "Last Month", Date(2025, 12, 1), true},
        {"last month in January, Dec 31", Date(2026, 1, 15, 9), "Last Month",
         Date(2025, 12, 31, 23, 59, 59), true},
        {"last month excludes this month", Date(2026, 1, 15, 9), "Last Month", Date(2026, 1, 1), false},
        {"last month excludes November", Date(2026, 1, 15, 9), "Last Month", Date(2025, 11, 30), false},
        {"last month on Mar 31 ends Feb 28", Date(2026, 3, 31, 9), "Last Month", Date(2026, 2, 28, 23), true},
        {"last month on Mar 31 excludes Mar 1", Date(2026, 3, 31, 9), "Last Month", Date(2026, 3, 1), false},
        {"year on Dec 31, Jan 1", Date(2026, 12, 31, 23), "This Year", Date(2026, 1, 1), true},
        {"year on Dec 31, its last second", Date(2026, 12, 31, 23), "This Year",
         Date(2026, 12, 31, 23, 59, 59), true},
        {"year excludes the next", Date(2026, 12, 31, 23), "This Year", Date(2027, 1, 1), false},
        {"last year on Jan 1, its Jan 1", Date(2027, 1, 1, 0, 0, 1), "Last Year", Date(2026, 1, 1), true},
        {"last year on Jan 1, its Dec 31", Date(2027, 1, 1, 0, 0, 1), "Last Year",
         Date(2026, 12, 31, 23, 59, 59), true},
        {"last year excludes this year", Date(2027, 1, 1, 0, 0, 1), "Last Year", Date(2027, 1, 1), false},
        {"last year excludes the year before", Date(2027, 1, 1, 0, 0, 1), "Last Year",
         Date(2025, 12, 31, 23, 59, 59), false},
    };
    // The clock is set again before each row because each withinRange call reads it, as
    // EachCallReadsTheClock shows.
    for (const auto& c : cases) {
        ClockSeam::SetTestNow(c.now);
        EXPECT_EQ(passes(c.filter, c.trip), c.passes) << c.what;
    }
}

// A typed range counts its start day from 00:00:00 and its end day to 23:59:59. So 3/31 18:30
// passes, while 2/28 23:59:59 and 4/1 00:00 fail.
TEST_F(RangeFilter, TypedRangesIncludeBothEndDays) {
    ClockSeam::SetTestNow(Date(2026, 6, 1, 12));
    // Built with ShortDate, so the text matches whatever short form the default locale gives.
    const std::string march = Date(2026, 3, 1).ShortDate() + " to " + Date(2026, 3, 31).ShortDate();
    EXPECT_TRUE(passes(march, Date(2026, 3, 1)));
    EXPECT_TRUE(passes(march, Date(2026, 3, 31)));
    EXPECT_TRUE(passes(march, Date(2026, 3, 31, 18, 30)));
    EXPECT_FALSE(passes(march, Date(2026, 2, 28, 23, 59, 59)));
    EXPECT_FALSE(passes(march, Date(2026, 4, 1)));
    // Only the text between the first and a second separator is the end.
    EXPECT_TRUE(passes(march + " to 1/1/1999", Date(2026, 3, 15)));

    // A start after its end makes a range that no day passes, not even the two days named in it.
    const std::string reversed = Date(2026, 3, 31).ShortDate() + " to " + Date(2026, 3, 1).ShortDate();
    for (int day : {1, 15, 31}) EXPECT_FALSE(passes(reversed, Date(2026, 3, day))) << day;

    // The bounds read back show the end moved to the last second of 3/31.
    combo.Text(march);
    ASSERT_TRUE(combo.GetStartDate());
    EXPECT_EQ(combo.GetStartDate()->SQLDateTime(), "2026-03-01 00:00:00");
    EXPECT_EQ(combo.GetEndDate()->SQLDateTime(), "2026-03-31 23:59:59");
}

// Ranges typed as people in each locale write dates; a range that does not
// read as two dates is a search text.
TEST_F(RangeFilter, TypedRangesInEachLocalesShortForm) {
    // Only the locale changes between rows; each accepted range must be read in that locale's own
    // order and separator.
    ClockSeam::SetTestNow(Date(2026, 6, 1, 12));
    struct {
        const char* locale;
        const char* filter;
        // A null start means the filter must not give both bounds; one bound alone may still be
        // set.
        const char* start;  // nullptr: a search text
        const char* end;
    } cases[] = {
        {"de_DE", "1.1.2026 to 31.3.2026", "2026-01-01 00:00:00", "2026-03-31 23:59:59"},
        {"de_DE", "01.01.2026 to 31.03.2026", "2026-01-01 00:00:00", "2026-03-31 23:59:59"},
        {"fr_FR", "1/1/2026 to 31/3/2026", "2026-01-01 00:00:00", "2026-03-31 23:59:59"},
        {"en_GB", "1/3/2026 to 31/3/2026", "2026-03-01 00:00:00", "2026-03-31 23:59:59"},
        {"ja_JP", "2026/1/1 to 2026/3/31", "2026-01-01 00:00:00", "2026-03-31 23:59:59"},
        {"ar_EG", "1/1/2026 to 31/3/2026", "2026-01-01 00:00:00", "2026-03-31 23:59:59"},
        {"ar_EG", "\u0661/\u0661/\u0662\u0660\u0662\u0666 to \u0663\u0661\u200F/\u0663\u200F/\u0662\u0660\u0662\u0666",
         "2026-01-01 00:00:00", "2026-03-31 23:59:59"},
        {"en_US", "1/1/2026 to 3/31/2026", "2026-01-01 00:00:00", "2026-03-31 23:59:59"},
        {"sv_SE", "2026-1-1 to 2026-03-31", "2026-01-01 00:00:00", "2026-03-31 23:59:59"},
        {"nl_NL", "1-1-2026 to 31-03-2026", "2026-01-01 00:00:00", "2026-03-31 23:59:59"},
        {"sv_SE", "1-1-2026 to 31-3-2026", nullptr, nullptr},
        {"en_US", "1.1.2026 to 31.3.2026", nullptr, nullptr},
        {"de_DE", "1.1.26 to 31.3.26", nullptr, nullptr},
        {"de_DE", "drive to work", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // The locale is set before Text, and the bounds are read under it.
        ClockSeam::SetLocaleName(c.locale);
        combo.Text(c.filter);
        const auto start = combo.GetStartDate(), end = combo.GetEndDate();
        if (!c.start) {
            EXPECT_FALSE(start && end) << c.locale << " " << c.filter;
            continue;
        }
        ASSERT_TRUE(start && end) << c.locale << " " << c.filter;
        EXPECT_EQ(start->SQLDateTime(), c.start) << c.locale << " " << c.filter;
        EXPECT_EQ(end->SQLDateTime(), c.end) << c.locale << " " << c.filter;
        // 2026-03-31 18:00 lies on the end day of every accepted range, so this checks that the
        // end day is included in each locale.
        EXPECT_TRUE(passes(c.filter, Date(2026, 3, 31, 18))) << c.locale << " " << c.filter;
    }
    ClockSeam::SetLocaleName("");
}

// The 2024 row gives 02-29 because that year is a leap year. "THIS WEEK" in upper case on
// Wednesday 12-16 still gives Sunday 12-13 to Saturday 12-19.
TEST_F(RangeFilter, BoundsOfNamedRanges) {
    struct {
        Date now;
        const char* filter;
        const char* start;
        const char* end;
    } cases[] = {
        {Date(2026, 1, 31, 10), "This Month", "2026-01-01 00:00:00", "2026-01-31 23:59:59"},
        {Date(2026, 3, 31, 10), "Last Month", "2026-02-01 00:00:00", "2026-02-28 23:59:59"},
        {Date(2024, 3, 31, 10), "Last Month", "2024-02-01 00:00:00", "2024-02-29 23:59:59"},
        {Date(2026, 12, 16, 10), "THIS WEEK", "2026-12-13 00:00:00", "2026-12-19 23:59:59"},
        {Date(2027, 1, 1, 10), "Last Year", "2026-01-01 00:00:00", "2026-12-31 23:59:59"},
    };
    for (const auto& c : cases) {
        ClockSeam::SetTestNow(c.now);
        combo.Text(c.filter);
        ASSERT_TRUE(combo.GetStartDate() && combo.GetEndDate()) << c.filter;
        EXPECT_EQ(combo.GetStartDate()->SQLDateTime(), c.start) << c.filter;
        EXPECT_EQ(combo.GetEndDate()->SQLDateTime(), c.end) << c.filter;
    }
    // "All", a plain word, an empty text and a range with no end date all fail to give a full pair
    // of bounds.
    for (const char* none : {"All", "work", "", "3/1/2026 to soon"}) {
        combo.Text(none);
        EXPECT_FALSE(combo.GetStartDate() && combo.GetEndDate()) << none;
    }
}

// The old 2001 date falls in no named range, so the cases pass or fail on the search text alone.
// The filter must appear in it regardless of case.
TEST_F(RangeFilter, SearchTextAndAll) {
    ClockSeam::SetTestNow(Date(2026, 12, 14, 9));
    const Date old(2001, 5, 5);
    const std::string trip = "Saturday, May 5, 2001 Home Commute  12500 12380 Drive to Work Office";
    struct {
        const char* filter;
        bool passes;
    } cases[] = {
        {"work", true},          {"WORK", true},
        {"drive to work", true},  // no dates around " to ": searched whole
        {"Drive TO Work", true}, {"drive to home", false},
        {"12380", true},         {"Garage", false},
        {"All", true},           {"all", true},
        {"", true},  // an empty search text is contained in every text
        {"  work", false},  // not trimmed
    };
    for (const auto& c : cases) EXPECT_EQ(passes(c.filter, old, trip), c.passes) << c.filter;

    // A typed range with a date at one end only is no range: it is
    // searched for whole, as any other text.
    ClockSeam::SetLocaleName("en_US");
    // Each filter holds one en_US date, so one bound is set. The whole filter is still searched as
    // text: a memo containing it passes, but the trip text does not.
    for (const char* filter : {"5/5/2001 to the office", "the office to 5/5/2001"}) {
        combo.Text(filter);
        EXPECT_TRUE(combo.GetStartDate() || combo.GetEndDate()) << filter;
        EXPECT_TRUE(passes(filter, old, std::string("Memo: ") + filter)) << filter;
        EXPECT_FALSE(passes(filter, old, trip)) << filter;
    }
    ClockSeam::SetLocaleName("");

    // "All" and search texts never look at the date, which may be missing.
    combo.Text("All");
    EXPECT_TRUE(combo.withinRange(nullptr, "anything"));
    combo.Text("work");
    EXPECT_TRUE(combo.withinRange(nullptr, trip));
    // A range never passes a trip without a date.
    combo.Text("This Year");
    EXPECT_FALSE(combo.withinRange(nullptr, trip));

    // The search text is made only when it is needed.
    int made = 0;
    // withinRange takes the text as a callable, and `made` counts how often it is called. "Today"
    // fails on the 2001 date and "All" passes without reading the text; only the search "office"
    // calls it, once.
    auto text = [&] {
        ++made;
        return trip;
    };
    combo.Text("Today");
    combo.withinRange(std::make_shared<Date>(old), text);
    combo.Text("All");
    combo.withinRange(std::make_shared<Date>(old), text);
    EXPECT_EQ(made, 0);
    combo.Text("office");
    EXPECT_TRUE(combo.withinRange(std::make_shared<Date>(old), text));
    EXPECT_EQ(made, 1);
}

// Text is called before any clock is set, and the same filter gives two answers as the clock
// crosses midnight. So the day is not fixed when the text is written.
TEST_F(RangeFilter, EachCallReadsTheClock) {
    combo.Text("Today");
    const auto trip = std::make_shared<Date>(2026, 12, 14, 10);
    ClockSeam::SetTestNow(Date(2026, 12, 14, 23, 59, 59));
    EXPECT_TRUE(combo.withinRange(trip, ""));
    ClockSeam::SetTestNow(Date(2026, 12, 15, 0, 0, 1));
    EXPECT_FALSE(combo.withinRange(trip, ""));
}

}  // namespace
