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

    platform::Date date;  // today
    if (fieldText.empty()) {
        if (step < 0) date.SetDay(date.Day() - 1);
    } else {
        if (!platform::ParseDate(fieldText, date)) return DateKeyOutcome::Beep;
        date.SetDay(date.Day() + step);
    }
    newText = date.ShortDate();
    return DateKeyOutcome::Changed;
}

bool GuessMilage(std::string& starting, std::string& ending, std::string& total) {
    bool changed = false;
    if (starting.empty() && !ending.empty() && !total.empty()) {
        starting = platform::Format(platform::Val(ending) - platform::Val(total), "#");
        changed = true;
    }
    if (ending.empty() && !starting.empty() && !total.empty()) {
        ending = platform::Format(platform::Val(starting) + platform::Val(total), "#");
        changed = true;
    }
    if (total.empty() && !starting.empty() && !ending.empty()) {
        total = platform::Format(platform::Val(ending) - platform::Val(starting), "#");
        changed = true;
    }
    return changed;
}

std::optional<int32_t> StoredReading(const std::string& text) {
    const double value = std::trunc(platform::Val(text));
    if (std::isnan(value) || value > 2147483647.0 || value < -2147483648.0) return std::nullopt;
    return platform::ToInt32(value);
}

std::string RouteMapURL(const std::string& fromAddress, const std::string& toAddress) {
    return std::string(MapServiceURL) + "/maps?saddr=" + platform::EncodeURLComponent(fromAddress) +
           "&daddr=" + platform::EncodeURLComponent(toAddress);
}

std::string AddressMapURL(const std::string& address) {
    return std::string(MapServiceURL) + "/maps?q=" + platform::EncodeURLComponent(address);
}

std::string ManagerAddressText(const std::string& street, const std::string& city,
                               const std::string& state, const std::string& zip) {
    return street + ", " + city + ", " + state + " " + zip;
}

}  // namespace TripFormRules
