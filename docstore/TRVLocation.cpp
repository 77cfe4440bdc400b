/*
 * Fills a location from a database row and writes it out as a one-line address or as id text.
 */
#include "docstore/TRVLocation.h"

#include "docstore/RecordFields.h"
#include "platform/Text.h"

using docstore_detail::field;

std::string TRVLocation::formattedAddress(int32_t style) const {
    if (style != 0) return std::string();
    std::vector<std::string> parts;
    if (!street.empty()) parts.push_back(street);
    if (!street2.empty()) parts.push_back(street2);
    if (!city.empty()) parts.push_back(city);
    // A state S with zip Z gives "S Z"; a zip is written only after a state.
    if (!state.empty()) parts.push_back(zip.empty() ? state : state + " " + zip);
    return platform::Join(parts, ", ");
}

void TRVLocation::initWithDatabaseRecord(const std::shared_ptr<platform::RecordSet>& rs) {
    // Each field call throws at the first missing column, by which time the fields read before it
    // are already overwritten.
    id = field(rs, "id").IntegerValue();
    city = field(rs, "city").StringValue();
    name = field(rs, "name").StringValue();
    state = field(rs, "state").StringValue();
    street = field(rs, "street").StringValue();
    street2 = field(rs, "street2").StringValue();
    zip = field(rs, "zip").StringValue();
}

std::string TRVLocation::id_to_s() const { return platform::Format(id, "#;-#;0"); }

std::vector<std::string> TRVLocation::db_fields() { return {"id", "name", "street", "street2", "city", "state", "zip"}; }
