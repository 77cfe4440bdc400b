/*
 * Implements the trip sheet's field rules as free functions over plain strings: date-key stepping,
 * reading parsing, odometer completion, the 32-bit stored-reading check and the map links.
 * GuessMilage and StoredReading both read through wholeReading, which truncates the locale-parsed
 * ReadingValue, so a completed field and the stored value agree. Both link builders start from
 * MapServiceURL.
 */
#include "editors/TripFormRules.h"

#include <cmath>

#include "platform/Date.h"
#include "platform/Text.h"
#include "platform/URL.h"

namespace TripFormRules {

const char* const MapServiceURL = "https://maps.google.com";

DateKeyOutcome DateKey(const std::string& key, const std::string& fieldText, std::string& newText) {
    int step;
    if (key == "+" || key == "=") step = 1;
    else if (key == "-") step = -1;
    else return DateKeyOutcome::NotHandled;

    // A default-constructed date is today, so an empty field steps from today; "+" on an empty
    // field leaves it unchanged, which gives today.
    platform::Date date;  // today
    if (fieldText.empty()) {
        if (step < 0) date.SetDay(date.Day() - 1);
    } else {
        // A "-" that is part of the user's short-date format returns NotHandled so the character
        // is typed normally. Every other failed parse beeps.
        if (!platform::ParseDate(fieldText, date))
            return step < 0 && platform::ShortDateUsesCharacter(key) ? DateKeyOutcome::NotHandled
                                                                     : DateKeyOutcome::Beep;
        date.SetDay(date.Day() + step);
    }
    // newText is written only on the Changed outcome; the other outcomes leave it as the caller
    // passed it.
    newText = date.ShortDate();
    return DateKeyOutcome::Changed;
}

std::optional<double> ReadingValue(const std::string& text) {
    // A field of only blanks reads as 0 here, but GuessMilage tests for length 0, so in
    // GuessMilage " " counts as a filled reading of 0.
    if (platform::Trim(text).empty()) return 0.0;
    double value = 0;
    if (!platform::ParseNumber(text, value)) return std::nullopt;
    return value;
}

namespace {
// The whole number a reading is stored as.
std::optional<double> wholeReading(const std::string& text) {
    const auto value = ReadingValue(text);
    if (!value) return std::nullopt;
    // Truncation goes toward zero: 12.7 becomes 12 and -3.5 becomes -3.
    return std::trunc(*value);
}
}  // namespace

bool GuessMilage(std::string& starting, std::string& ending, std::string& total) {
    bool changed = false;
    const auto complete = [&changed](std::string& target, const std::string& a, const std::string& b,
                                     double sign) {
        const auto x = wholeReading(a), y = wholeReading(b);
        if (!x || !y) return;
        // Readings near the largest double overflow to infinity, which is
        // no reading: nothing is written, and accepting refuses the
        // readings that no 32-bit reading can hold.
        const double result = *x + sign * *y;
        if (!std::isfinite(result)) return;
        target = platform::Format(result, "#");
        changed = true;
    };
    // Example: start "", end "1250.9", total "300" gives start "950" (1250 - 300). The later steps
    // then find no empty field, so at most one step fires.
    if (starting.empty() && !ending.empty() && !total.empty()) complete(starting, ending, total, -1);
    if (ending.empty() && !starting.empty() && !total.empty()) complete(ending, starting, total, 1);
    // Example: end "1000", start "850" gives total "150".
    if (total.empty() && !starting.empty() && !ending.empty()) complete(total, ending, starting, -1);
    return changed;
}

std::optional<int32_t> StoredReading(const std::string& text) {
    const auto value = wholeReading(text);
    // Both bounds are inclusive and are tested after truncation, so "2147483647.9" is stored as
    // 2147483647, while "2147483648" is refused.
    if (!value || *value > 2147483647.0 || *value < -2147483648.0) return std::nullopt;
    return platform::ToInt32(*value);
}

std::string RouteMapURL(const std::string& fromAddress, const std::string& toAddress) {
    // The addresses are percent-encoded so that spaces or "&" in them cannot split the query.
    return std::string(MapServiceURL) + "/maps?saddr=" + platform::EncodeURLComponent(fromAddress) +
           "&daddr=" + platform::EncodeURLComponent(toAddress);
}

std::string AddressMapURL(const std::string& address) {
    return std::string(MapServiceURL) + "/maps?q=" + platform::EncodeURLComponent(address);
}

std::string ManagerAddressText(const std::string& street, const std::string& city,
                               const std::string& state, const std::string& zip) {
    // Example: "1 Main St", "Springfield", "IL", "62701" gives "1 Main St, Springfield, IL 62701".
    return street + ", " + city + ", " + state + " " + zip;
}

}  // namespace TripFormRules
