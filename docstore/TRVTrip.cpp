/*
 * Fills a trip from a database row and derives from it the distance, a one-line description and
 * the text a search matches against; the static forms take the parts directly, so lists that keep
 * only a row's values get the same results.
 */
#include "docstore/TRVTrip.h"

#include "docstore/RecordFields.h"
#include "platform/Date.h"
#include "platform/Text.h"

using docstore_detail::field;

// E.g. an end reading of 1057 and a start of 1040 give 17.
int32_t TRVTrip::totalTarvo() const { return distance(odometerEnd, odometerStart); }

int32_t TRVTrip::distance(int32_t odometerEnd, int32_t odometerStart) {
    return platform::WrapSub32(odometerEnd, odometerStart);
}

// Columns are read in this order, so a missing column leaves the fields before it changed and the
// rest untouched.
void TRVTrip::initWithDabaseRecord(const std::shared_ptr<platform::RecordSet>& rs) {
    id = field(rs, "id").IntegerValue();
    dateOfTrip = field(rs, "date").DateValue();
    fromLocation = field(rs, "from_loc").StringValue();
    label = field(rs, "label").StringValue();
    memo = field(rs, "memo").StringValue();
    odometerEnd = field(rs, "odo_end").IntegerValue();
    odometerStart = field(rs, "odo_start").IntegerValue();
    purpose = field(rs, "purpose").StringValue();
    toLocation = field(rs, "to_loc").StringValue();
    vehicle_id = field(rs, "vehicle_id").IntegerValue();
}

std::string TRVTrip::id_to_s() const { return platform::Format(id, "#;-#;0"); }

bool TRVTrip::isNew() const { return id == -1; }

std::string TRVTrip::description() const { return description(label, fromLocation, toLocation, purpose); }

// E.g. label Commute, from Home, to Office 3, purpose Work gives "Commute ( Home - Office 3 ) :
// Work"; with only one place set, no place part is written.
std::string TRVTrip::description(std::string_view label, std::string_view fromLocation, std::string_view toLocation,
                                 std::string_view purpose) {
    std::string text(label);
    if (!toLocation.empty() && !fromLocation.empty()) {
        text += " ( ";
        text += fromLocation;
        text += " - ";
        text += toLocation;
        text += " ) ";
    }
    if (!purpose.empty()) {
        text += ": ";
        text += purpose;
    }
    // Trim removes the blank left at either end, such as the leading one when the label is empty.
    return platform::Trim(text);
}

std::string TRVTrip::searchableText() const {
    return searchableText(dateOfTrip ? dateOfTrip->LongDate() : std::string());
}

std::string TRVTrip::searchableText(const std::string& longDate) const {
    std::string text;
    searchableText(longDate, text);
    return text;
}

void TRVTrip::searchableText(std::string_view longDate, std::string& into) const {
    into.clear();
    // The 32 extra bytes cover the seven blanks and the two readings; clear keeps the capacity, so
    // a reused text keeps its storage.
    into.reserve(longDate.size() + fromLocation.size() + label.size() + memo.size() + purpose.size() +
                 toLocation.size() + 32);
    into += longDate;
    for (const std::string* part : {&fromLocation, &label, &memo}) {
        into += ' ';
        into += *part;
    }
    // Every part gets its blank even when empty, so there are always seven separators, and an
    // empty date leaves a leading blank.
    into += ' ';
    into += platform::Format(odometerEnd, "#");
    into += ' ';
    into += platform::Format(odometerStart, "#");
    for (const std::string* part : {&purpose, &toLocation}) {
        into += ' ';
        into += *part;
    }
}

std::vector<std::string> TRVTrip::db_fields() {
    return {"id", "from_loc", "to_loc", "label", "date", "memo", "odo_start", "odo_end", "purpose", "vehicle_id"};
}
