#include "docstore/TRVTrip.h"

#include "docstore/RecordFields.h"
#include "platform/Date.h"
#include "platform/Text.h"

using docstore_detail::field;

int32_t TRVTrip::totalTarvo() const { return platform::WrapSub32(odometerEnd, odometerStart); }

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

std::string TRVTrip::description() const {
    std::string text = label;
    if (!toLocation.empty() && !fromLocation.empty()) text += " ( " + fromLocation + " - " + toLocation + " ) ";
    if (!purpose.empty()) text += ": " + purpose;
    return platform::Trim(text);
}

std::string TRVTrip::searchableText() const {
    const std::string date = dateOfTrip ? dateOfTrip->LongDate() : std::string();
    return date + " " + fromLocation + " " + label + " " + memo + " " + platform::Format(odometerEnd, "#") + " " +
           platform::Format(odometerStart, "#") + " " + purpose + " " + toLocation;
}

std::vector<std::string> TRVTrip::db_fields() {
    return {"id", "from_loc", "to_loc", "label", "date", "memo", "odo_start", "odo_end", "purpose", "vehicle_id"};
}
