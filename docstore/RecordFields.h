#pragma once
// Private to docstore/: the field lookup shared by the record readers, and
// a record id as SQL text.
#include <memory>
#include <string>

#include "platform/Exceptions.h"
#include "platform/RecordSet.h"
#include "platform/Text.h"

namespace docstore_detail {

inline platform::DatabaseField& field(const std::shared_ptr<platform::RecordSet>& rs, const char* column) {
    if (!rs) throw platform::NilObjectException("There is no record to read.");
    platform::DatabaseField* f = rs->Field(column);
    if (!f) throw platform::NilObjectException(std::string("The record has no column \"") + column + "\".");
    return *f;
}

inline std::string idText(int32_t id) { return platform::Format(id, "#;-#;0"); }

}  // namespace docstore_detail
