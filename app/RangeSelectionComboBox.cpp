#include "app/RangeSelectionComboBox.h"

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

// A named range's bound computed from the clock, or nil for another text.
// The day is set to 1 before any month or year step, so a month change
// never starts from a day the target month lacks; a month's last day is the
// day before the 1st of the next.
std::shared_ptr<Date> namedBound(const std::string& text, Bound bound) {
    static const char* const names[] = {"Today",     "Yesterday", "This Month", "Last Month",
                                        "This Year", "Last Year", "This Week",  "Last Week"};
    int match = -1;
    for (int i = 0; i < 8 && match < 0; ++i)
        if (platform::EqualsIgnoringCase(text, names[i])) match = i;
    if (match < 0) return nullptr;

    auto d = std::make_shared<Date>();
    const bool start = bound == Bound::Start;
    d->SetHour(start ? 0 : 23);
    d->SetMinute(start ? 0 : 59);
    d->SetSecond(start ? 0 : 59);
    switch (match) {
        case 0:  // Today
            break;
        case 1:  // Yesterday
            d->SetDay(d->Day() - 1);
            break;
        case 2:  // This Month
            d->SetDay(1);
            if (!start) {
                d->SetMonth(d->Month() + 1);
                d->SetDay(d->Day() - 1);
            }
            break;
        case 3:  // Last Month
            d->SetDay(1);
            if (start)
                d->SetMonth(d->Month() - 1);
            else
                d->SetDay(d->Day() - 1);
            break;
        case 4:  // This Year
            d->SetDay(1);
            d->SetMonth(1);
            if (!start) {
                d->SetYear(d->Year() + 1);
                d->SetDay(d->Day() - 1);
            }
            break;
        case 5:  // Last Year
            d->SetDay(1);
            d->SetMonth(1);
            if (start)
                d->SetYear(d->Year() - 1);
            else
                d->SetDay(d->Day() - 1);
            break;
        case 6:    // This Week
        case 7: {  // Last Week
            const int edge = start ? 1 : 7;  // Sunday, Saturday
            while (d->DayOfWeek() != edge) d->SetDay(d->Day() + (start ? -1 : 1));
            if (match == 7) d->SetDay(d->Day() - 7);
            break;
        }
    }
    return d;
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
