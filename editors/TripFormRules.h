#pragma once
// The rules behind the trip entry sheet's fields, kept apart from the window:
// odometer completion, the range a stored reading must fit, and the links the
// sheets open in the web map service.
#include <cstdint>
#include <optional>
#include <string>

namespace TripFormRules {

// What a key typed into the date field does: "+" and "=" step one day on,
// "-" one day back, both from today when the field is empty ("+" gives
// today itself, "-" yesterday); on a text that is no date they beep.
// Where the user's short date is written with "-" (2026-01-05, 05-01-2026),
// "-" on a text that is not yet a whole date is the separator being typed:
// it is not the date field's business, like any other key.
enum class DateKeyOutcome { NotHandled, Changed, Beep };
DateKeyOutcome DateKey(const std::string& key, const std::string& fieldText, std::string& newText);

// What a reading field holds: the number as the user's locale writes it
// (digit grouping included), 0 for a field that is empty or only blanks,
// nothing for a text that is not a number: such a reading is refused, never
// stored as the digits it happens to start with.
std::optional<double> ReadingValue(const std::string& text);

// Completes the one empty reading from the other two, in three steps whose
// writes the later steps see: start = end - total, end = start + total,
// total = end - start. Each reading counts as the whole number it is stored
// as (the fraction cut off), so a completed field shows what will be stored
// and the total is the stored distance. A field is empty only when its text
// has length 0; with two or three empty fields, or none, nothing changes,
// and a step whose readings are not numbers, or whose result overflows to
// infinity, writes nothing. Results are
// written with the number pattern "#". Returns true when a field changed.
bool GuessMilage(std::string& starting, std::string& ending, std::string& total);

// The 32-bit value a reading field stores (its number with the fraction
// cut off), or nothing when the text is not a number or the number does not
// fit a 32-bit integer: such a reading must be refused rather than stored
// wrapped or clamped.
std::optional<int32_t> StoredReading(const std::string& text);

// The web map service's base address (scheme and host).
extern const char* const MapServiceURL;

// "/maps?saddr=<from>&daddr=<to>" on the map service, both percent-encoded.
std::string RouteMapURL(const std::string& fromAddress, const std::string& toAddress);

// "/maps?q=<address>" on the map service, percent-encoded.
std::string AddressMapURL(const std::string& address);

// The address text the location manager maps: street, city, state and postal
// code joined as "street, city, state zip"; empty parts keep their separators.
std::string ManagerAddressText(const std::string& street, const std::string& city,
                               const std::string& state, const std::string& zip);

}  // namespace TripFormRules
