#pragma once
// The column values of one row to insert (SQLDatabase::InsertRecord), kept in
// the order they were set. Setting a column again replaces its value.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/SQLValue.h"

namespace platform {

class Date;

class DatabaseRecord {
public:
    void Column(const std::string& name, const std::string& text);
    void IntegerColumn(const std::string& name, int32_t value);
    void Int64Column(const std::string& name, int64_t value);
    void DoubleColumn(const std::string& name, double value);
    // Stored as the text "YYYY-MM-DD HH:MM:SS"; nil stores NULL.
    void DateColumn(const std::string& name, const std::shared_ptr<Date>& date);
    void NullColumn(const std::string& name);

    const std::vector<std::pair<std::string, SQLValue>>& Values() const { return mValues; }

private:
    void set(const std::string& name, SQLValue value);
    std::vector<std::pair<std::string, SQLValue>> mValues;
};

}  // namespace platform
