#include "platform/RecordSet.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/Date.h"
#include "platform/SQLStatement.h"
#include "platform/Text.h"

namespace platform {

namespace {
bool sameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
// A real set by the program, written as SQLite writes reals as text (15
// significant digits).
std::string sqlRealText(double value) {
    char buffer[64];
    sqlite3_snprintf(int(sizeof buffer), buffer, "%!.15g", value);
    return buffer;
}

}  // namespace

// ---- DatabaseField ----------------------------------------------------------

bool RecordSet::hasEdit(int index) const {
    for (const auto& edit : mEdits)
        if (edit.first == index) return true;
    return false;
}

// Asked once per value read (a long read asks it several times per row):
// kept inline, and the pending edits looked at only when there are some.
inline sqlite3_stmt* RecordSet::rowStatement(int index) const {
    if (mEOF || !mStatement || (!mEdits.empty() && hasEdit(index))) return nullptr;
    return mStatement->handle();
}

// The row's value itself: its kind, number and text are then read from it
// with one call into the statement, not one per part. A connection is used
// from one thread only (it is opened without SQLite's own locking), which
// is what reading a column's value this way asks.
inline sqlite3_value* RecordSet::rowValue(int index) const {
    sqlite3_stmt* stmt = rowStatement(index);
    return stmt ? sqlite3_column_value(stmt, index) : nullptr;
}

bool DatabaseField::IsNull() const { return std::holds_alternative<std::monostate>(mOwner->columnValue(mIndex)); }

std::string DatabaseField::StringValue() const {
    const SQLValue value = mOwner->columnValue(mIndex);
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<int64_t>(&value)) return std::to_string(*number);
    if (const auto* real = std::get_if<double>(&value)) {
        // A stored real: SQLite's own text of it (what CAST(x AS TEXT) gives).
        if (!mOwner->hasEdit(mIndex) && !mOwner->mEOF && mOwner->mStatement && mOwner->mStatement->handle()) {
            sqlite3_stmt* stmt = mOwner->mStatement->handle();
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, mIndex));
            if (text) return std::string(text, size_t(sqlite3_column_bytes(stmt, mIndex)));
        }
        return sqlRealText(*real);
    }
    return std::string();
}

int32_t DatabaseField::IntegerValue() const { return WrapNarrow32(Int64Value()); }

namespace {
int64_t realToInt64(double real) {
    if (real != real) return 0;
    if (real >= 9.2e18) return INT64_MAX;
    if (real <= -9.2e18) return INT64_MIN;
    return int64_t(real);
}
// The leading integer of a text, as SQL reads text as a number.
int64_t leadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint64_t result = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') result = result * 10 + uint64_t(text[i++] - '0');
    return negative ? int64_t(0 - result) : int64_t(result);
}
// " HH:MM:SS" after a stored day, as ParseSQLDateTime reads it: the
// seconds from the start of the day.
bool timeOfDay(const char* p, int64_t& seconds) {
    if (p[0] != ' ' || p[3] != ':' || p[6] != ':') return false;
    // Each digit as its value (a byte below '0' wraps to a large one).
    const unsigned h1 = unsigned(uint8_t(p[1])) - '0', h2 = unsigned(uint8_t(p[2])) - '0';
    const unsigned m1 = unsigned(uint8_t(p[4])) - '0', m2 = unsigned(uint8_t(p[5])) - '0';
    const unsigned s1 = unsigned(uint8_t(p[7])) - '0', s2 = unsigned(uint8_t(p[8])) - '0';
    if (h1 > 9 || h2 > 9 || m1 > 9 || m2 > 9 || s1 > 9 || s2 > 9) return false;
    const unsigned hour = h1 * 10 + h2, minute = m1 * 10 + m2, second = s1 * 10 + s2;
    if (hour > 23 || minute > 59 || second > 59) return false;
    seconds = int64_t(hour * 3600 + minute * 60 + second);
    return true;
}
}  // namespace

int64_t DatabaseField::Int64Value() const {
    // Straight from the row when this column has no pending edit: a long
    // read asks every row for its numbers, and needs no value made for it.
    if (sqlite3_value* cell = mOwner->rowValue(mIndex)) {
        switch (sqlite3_value_type(cell)) {
            case SQLITE_INTEGER:
                return sqlite3_value_int64(cell);
            case SQLITE_FLOAT:
                return realToInt64(sqlite3_value_double(cell));
            case SQLITE_NULL:
                return 0;
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(cell));
                return text ? leadingInteger(std::string_view(text, size_t(sqlite3_value_bytes(cell)))) : 0;
            }
        }
    }
    const SQLValue value = mOwner->columnValue(mIndex);
    if (const auto* number = std::get_if<int64_t>(&value)) return *number;
    if (const auto* real = std::get_if<double>(&value)) return realToInt64(*real);
    if (const auto* text = std::get_if<std::string>(&value)) return leadingInteger(*text);
    return 0;
}

double DatabaseField::DoubleValue() const {
    const SQLValue value = mOwner->columnValue(mIndex);
    if (const auto* number = std::get_if<int64_t>(&value)) return double(*number);
    if (const auto* real = std::get_if<double>(&value)) return *real;
    if (const auto* text = std::get_if<std::string>(&value)) return Val(*text);
    return 0.0;
}

std::shared_ptr<Date> DatabaseField::DateValue() const {
    auto date = std::make_shared<Date>(1904, 1, 1);
    if (!ReadDate(*date)) return nullptr;
    return date;
}

bool DatabaseField::ReadDate(Date& into) const {
    // Read straight from the row when nothing is pending: stored dates are
    // parsed in place, without a general date parser.
    if (!mOwner->mEditing && mOwner->mEdits.empty() && !mOwner->mEOF) {
        sqlite3_stmt* stmt = mOwner->mStatement->handle();
        if (sqlite3_column_type(stmt, mIndex) != SQLITE_TEXT) return false;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, mIndex));
        const int length = sqlite3_column_bytes(stmt, mIndex);
        return text && ParseSQLDateTime(std::string_view(text, size_t(length)), into);
    }
    const SQLValue value = mOwner->columnValue(mIndex);
    const auto* text = std::get_if<std::string>(&value);
    return text && ParseSQLDateTime(*text, into);
}

bool DatabaseField::ReadTotalSeconds(int64_t& seconds) const {
    sqlite3_value* cell = mOwner->rowValue(mIndex);
    if (!cell) {
        Date date(1904, 1, 1);
        if (!ReadDate(date)) return false;
        seconds = date.TotalSeconds();
        return true;
    }
    if (sqlite3_value_type(cell) != SQLITE_TEXT) return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(cell));
    const auto length = size_t(sqlite3_value_bytes(cell));
    // What ParseSQLDateTime reads, "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS":
    // the day read by it once per day, the time of day here.
    if (!text || (length != 10 && length != 19)) return false;
    if (!mDayKnown || std::memcmp(text, mDay, sizeof mDay) != 0) {
        Date day(1904, 1, 1);
        if (!ParseSQLDateTime(std::string_view(text, sizeof mDay), day)) return false;
        std::memcpy(mDay, text, sizeof mDay);
        mDayStart = day.TotalSeconds();
        mDayKnown = true;
    }
    int64_t time = 0;
    if (length == 19 && !timeOfDay(text + 10, time)) return false;
    seconds = mDayStart + time;
    return true;
}

std::string_view DatabaseField::TextView() const {
    if (sqlite3_value* cell = mOwner->rowValue(mIndex)) {
        // SQLite's text of the value is what StringValue gives for every
        // kind (a number's decimal text, a real as SQLite writes it, a
        // blob's bytes, nothing for NULL), so the kind is not asked first:
        // a long read views four texts per row.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(cell));
        return text ? std::string_view(text, size_t(sqlite3_value_bytes(cell))) : std::string_view();
    }
    mText = StringValue();
    return mText;
}

void DatabaseField::ReadString(std::string& into) const {
    if (!mOwner->mEditing && mOwner->mEdits.empty() && !mOwner->mEOF && mOwner->mStatement->handle()) {
        sqlite3_stmt* stmt = mOwner->mStatement->handle();
        const int type = sqlite3_column_type(stmt, mIndex);
        if (type == SQLITE_NULL) {
            into.clear();
            return;
        }
        if (type == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, mIndex));
            into.assign(text ? text : "", text ? size_t(sqlite3_column_bytes(stmt, mIndex)) : 0);
            return;
        }
    }
    into = StringValue();
}

void DatabaseField::set(SQLValue value) {
    if (!mOwner->mEditing) {
        mOwner->mConnection->setError(SQLITE_MISUSE, "The record set is not being edited.");
        return;
    }
    for (auto& edit : mOwner->mEdits) {
        if (edit.first == mIndex) {
            edit.second = std::move(value);
            return;
        }
    }
    mOwner->mEdits.emplace_back(mIndex, std::move(value));
}

void DatabaseField::SetStringValue(const std::string& text) { set(text); }
void DatabaseField::SetIntegerValue(int32_t value) { set(int64_t(value)); }
void DatabaseField::SetInt64Value(int64_t value) { set(value); }
void DatabaseField::SetDoubleValue(double value) { set(value); }
void DatabaseField::SetDateValue(const std::shared_ptr<Date>& date) {
    if (date)
        set(date->SQLDateTime());
    else
        set(std::monostate{});
}

// ---- RecordSet --------------------------------------------------------------

RecordSet::RecordSet(std::shared_ptr<detail::SQLConnection> connection,
                     std::unique_ptr<detail::SQLStatement> statement)
    : mConnection(std::move(connection)), mStatement(std::move(statement)) {
    sqlite3_stmt* stmt = mStatement->handle();
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        mFields.emplace_back(new DatabaseField(this, i, name ? name : ""));
    }
}

RecordSet::~RecordSet() {
    // The statement goes before the connection it was prepared on.
    mStatement.reset();
    mConnection.reset();
}

bool RecordSet::step() {
    mEdits.clear();
    mEditing = false;
    if (!mStatement || !mStatement->handle()) {
        mEOF = true;
        return true;
    }
    const int rc = mStatement->step();
    if (rc == SQLITE_ROW) {
        mEOF = false;
        return true;
    }
    mEOF = true;
    mStatement->finalize();
    if (rc == SQLITE_DONE) return true;
    mConnection->setError(rc);
    return false;
}

void RecordSet::MoveNext() {
    if (mEOF) return;
    step();
}

void RecordSet::Close() {
    mEOF = true;
    mEdits.clear();
    mEditing = false;
    if (mStatement) mStatement->finalize();
}


SQLValue RecordSet::columnValue(int index) const {
    for (const auto& edit : mEdits)
        if (edit.first == index) return edit.second;
    if (mEOF || !mStatement || !mStatement->handle()) return std::monostate{};
    sqlite3_stmt* stmt = mStatement->handle();
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER:
        return int64_t(sqlite3_column_int64(stmt, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, index);
    case SQLITE_NULL:
        return std::monostate{};
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
        return std::string(text ? text : "", size_t(sqlite3_column_bytes(stmt, index)));
    }
    }
}

DatabaseField* RecordSet::Field(const std::string& name) {
    for (auto& field : mFields)
        if (field->mName == name) return field.get();
    for (auto& field : mFields)
        if (sameIgnoringAsciiCase(field->mName, name)) return field.get();
    return nullptr;
}

DatabaseField* RecordSet::IdxField(int index) {
    if (index < 1 || index > int(mFields.size())) return nullptr;
    return mFields[size_t(index - 1)].get();
}

void RecordSet::Edit() {
    mConnection->clearError();
    if (mEOF) {
        mConnection->setError(SQLITE_MISUSE, "There is no current row to edit.");
        return;
    }
    mEditing = true;
    mEdits.clear();
}

void RecordSet::Update() {
    mConnection->clearError();
    if (!mEditing || mEOF) {
        mConnection->setError(SQLITE_MISUSE, "The record set is not being edited.");
        return;
    }
    sqlite3_stmt* stmt = mStatement->handle();
    // The row's table and key, from the select's column origins.
    std::string table;
    int keyColumn = -1;
    for (int i = 0; i < int(mFields.size()); ++i) {
        const char* columnTable = sqlite3_column_table_name(stmt, i);
        const char* origin = sqlite3_column_origin_name(stmt, i);
        if (!columnTable || !origin) continue;
        if (table.empty())
            table = columnTable;
        else if (table != columnTable) {
            mConnection->setError(SQLITE_MISUSE, "A row from more than one table cannot be edited.");
            return;
        }
        const char* type = nullptr;
        int primaryKey = 0;
        if (sqlite3_table_column_metadata(mConnection->db, sqlite3_column_database_name(stmt, i), columnTable,
                                          origin, &type, nullptr, nullptr, &primaryKey, nullptr) == SQLITE_OK &&
            primaryKey && type && sqlite3_stricmp(type, "INTEGER") == 0 && keyColumn < 0)
            keyColumn = i;
    }
    if (table.empty() || keyColumn < 0) {
        mConnection->setError(SQLITE_MISUSE, "The select does not hold the row's key.");
        return;
    }
    if (mEdits.empty()) {
        mEditing = false;
        return;
    }
    std::string sql = "UPDATE " + detail::quoteIdentifier(table) + " SET ";
    std::vector<SQLValue> values;
    for (size_t i = 0; i < mEdits.size(); ++i) {
        const char* origin = sqlite3_column_origin_name(stmt, mEdits[i].first);
        if (!origin) {
            mConnection->setError(SQLITE_MISUSE, "A computed column cannot be written.");
            return;
        }
        if (i) sql += ", ";
        sql += detail::quoteIdentifier(origin) + " = ?";
        values.push_back(mEdits[i].second);
    }
    sql += " WHERE rowid = ?";
    const int64_t key = sqlite3_column_int64(stmt, keyColumn);
    values.emplace_back(std::in_place_type<int64_t>, key);
    if (detail::executeStatement(*mConnection, sql, values)) {
        mEditing = false;
        if (sqlite3_changes(mConnection->db) != 1)
            mConnection->setError(SQLITE_NOTFOUND, "The row to update no longer exists.");
    }
}

}  // namespace platform
