/*
 * Builds the column values of one inserted row. Every setter goes through set, which keeps one
 * entry per name in first-set order.
 */
#include "platform/DatabaseRecord.h"

#include "platform/Date.h"

namespace platform {

// Setting a, b, then a again gives [a (new value), b]: a repeat keeps its first position.
void DatabaseRecord::set(const std::string& name, SQLValue value) {
    for (auto& entry : mValues) {
        if (entry.first == name) {
            entry.second = std::move(value);
            return;
        }
    }
    mValues.emplace_back(name, std::move(value));
}

void DatabaseRecord::Column(const std::string& name, const std::string& text) { set(name, text); }
// Widened so both integer setters store the same kind of value.
void DatabaseRecord::IntegerColumn(const std::string& name, int32_t value) { set(name, int64_t(value)); }
void DatabaseRecord::Int64Column(const std::string& name, int64_t value) { set(name, value); }
void DatabaseRecord::DoubleColumn(const std::string& name, double value) { set(name, value); }
void DatabaseRecord::NullColumn(const std::string& name) { set(name, std::monostate{}); }

void DatabaseRecord::DateColumn(const std::string& name, const std::shared_ptr<Date>& date) {
    // A null date stores NULL, as NullColumn does.
    if (date)
        set(name, date->SQLDateTime());
    else
        set(name, std::monostate{});
}

}  // namespace platform
