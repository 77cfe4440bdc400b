/*
 * Fills a vehicle from a database row and writes its id as text.
 */
#include "docstore/TRVVehicle.h"

#include "docstore/RecordFields.h"
#include "platform/Text.h"

using docstore_detail::field;

// A missing column throws after the fields read before it are already set.
void TRVVehicle::initWithDabaseRecord(const std::shared_ptr<platform::RecordSet>& rs) {
    id = field(rs, "id").IntegerValue();
    name = field(rs, "name").StringValue();
    make = field(rs, "auto_make").StringValue();
    model = field(rs, "auto_model").StringValue();
}

std::string TRVVehicle::id_to_s() const { return platform::Format(id, "#;-#;0"); }

std::vector<std::string> TRVVehicle::db_fields() { return {"id", "name", "auto_make", "auto_model"}; }
