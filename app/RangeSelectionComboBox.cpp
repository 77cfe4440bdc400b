#include "app/RangeSelectionComboBox.h"

#include <algorithm>
#include <iterator>

#include "platform/Text.h"

using platform::Date;

namespace {

const char* const kSeparator = " to ";
constexpr int kSeparatorLength = 4;

enum class Bound { Start, End };

// The part of a typed range before (Start) or after (End) the separator,
// or nothing when the text holds no separator. The separator is found in
// any letter case, as the range names are.
bool typedPart(const std::string& text, Bound bound, std::string& part) {
    const int at = platform::InStr(text, kSeparator);
    if (at == 0) return false;
    if (bound == Bound::Start) {
        part = platform::Left(text, at - 1);
    } else {
        part = platform::Mid(text, at + kSeparatorLength);
        const int second = platform::InStr(part, kSeparator);
        if (second > 0) part = platform::Left(part, second - 1);
    }
    return true;
}

// The named ranges: the day, week, month or year that holds today, or the
// one before it. A week runs from Sunday to Saturday.
enum class Period { Day, Week, Month, Year };

struct NamedRange {
    const char* name;
    Period period;
    int shift;  // 0: the period holding today; -1: the one before
};

constexpr NamedRange kNamedRanges[] = {
    {"Today", Period::Day, 0},         {"Yesterday", Period::Day, -1},
    {"This Week", Period::Week, 0},    {"Last Week", Period::Week, -1},
    {"This Month", Period::Month, 0},  {"Last Month", Period::Month, -1},
    {"This Year", Period::Year, 0},    {"Last Year", Period::Year, -1},
};

// The first day of the period `shift` periods after the one holding `today`
// (before it when negative). Out-of-range fields normalise, so the months
// and years are stepped from the 1st, which every month has.
Date firstDay(const Date& today, Period period, int shift) {
    switch (period) {
        case Period::Day:
            return Date(today.Year(), today.Month(), today.Day() + shift);
        case Period::Week:  // back to Sunday (1)
            return Date(today.Year(), today.Month(), today.Day() - (today.DayOfWeek() - 1) + 7 * shift);
        case Period::Month:
            return Date(today.Year(), today.Month() + shift, 1);
        case Period::Year:
            break;
    }
    return Date(today.Year() + shift, 1, 1);
}

// A named range's bound computed from the clock, or nil for another text:
// the first moment of its first day, or the last moment of its last day
// (the day before the first day of the next period).
std::shared_ptr<Date> namedBound(const std::string& text, Bound bound) {
    const auto named = [&](const NamedRange& range) { return platform::EqualsIgnoringCase(text, range.name); };
    const auto* range = std::find_if(std::begin(kNamedRanges), std::end(kNamedRanges), named);
    if (range == std::end(kNamedRanges)) return nullptr;

    const Date today;
    if (bound == Bound::Start) return std::make_shared<Date>(firstDay(today, range->period, range->shift));
    const Date next = firstDay(today, range->period, range->shift + 1);
    return std::make_shared<Date>(next.Year(), next.Month(), next.Day() - 1, 23, 59, 59);
}

std::shared_ptr<Date> boundFor(const std::string& text, Bound bound) {
    std::string part;
    if (typedPart(text, bound, part)) {
        Date parsed;
        if (!platform::ParseDate(part, parsed)) return nullptr;
        // A typed range includes its whole end day: trips keep the time of
        // day they were stored with, and one at noon on the end day must
        // pass as much as one at midnight.
        if (bound == Bound::End) parsed.Set(parsed.Year(), parsed.Month(), parsed.Day(), 23, 59, 59);
        return std::make_shared<Date>(parsed);
    }
    return namedBound(text, bound);
}

}  // namespace

std::shared_ptr<Date> RangeSelectionComboBox::GetStartDate() { return boundFor(Text(), Bound::Start); }

std::shared_ptr<Date> RangeSelectionComboBox::GetEndDate() { return boundFor(Text(), Bound::End); }

bool RangeSelectionComboBox::withinRange(const std::shared_ptr<Date>& date, const std::string& text) {
    return withinRange(date, [&text] { return text; });
}

bool RangeSelectionComboBox::withinRange(const std::shared_ptr<Date>& date,
                                         const std::function<std::string()>& text) {
    return currentFilter().passes(date, text);
}

RangeSelectionComboBox::Filter RangeSelectionComboBox::currentFilter() {
    Filter filter;
    filter.search = Text();
    if (platform::EqualsIgnoringCase(filter.search, "All")) return filter;
    const auto start = GetStartDate();
    const auto end = GetEndDate();
    if (!start || !end) {
        filter.kind = Filter::Kind::Search;
        filter.finder = platform::TextFinder(filter.search);
        return filter;
    }
    filter.kind = Filter::Kind::Range;
    filter.start = start->TotalSeconds();
    filter.end = end->TotalSeconds();
    return filter;
}

bool RangeSelectionComboBox::Filter::passes(const std::shared_ptr<Date>& date,
                                            const std::function<std::string()>& text) const {
    switch (kind) {
        case Kind::All:
            return true;
        case Kind::Search:
            return searchPasses(text());
        case Kind::Range:
            break;
    }
    return datePasses(date != nullptr, date ? date->TotalSeconds() : 0);
}

bool RangeSelectionComboBox::Filter::datePasses(bool dated, int64_t seconds) const {
    if (kind == Kind::All) return true;
    return dated && start <= seconds && seconds <= end;
}

bool RangeSelectionComboBox::Filter::searchPasses(std::string_view text) const {
    // An empty search text is contained in every text.
    return search.empty() || finder.InStr(text) > 0;
}
