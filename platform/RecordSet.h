#pragma once
// The rows of a select, read one at a time. The record set starts on the
// first row (EOF when there is none). Fields are looked up by column name and
// read with a conversion; between Edit and Update they can be set, and
// Update writes the changed columns back to the row. Editing needs a select
// from one table whose list holds the row's key (the table's integer primary
// key or "rowid").
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SQLValue.h"

struct sqlite3_stmt;
struct sqlite3_value;

namespace platform {

class Date;
class RecordSet;
namespace detail {
struct SQLConnection;
class SQLStatement;
}  // namespace detail

// One column of the current row. Owned by its record set and valid while it
// lives.
class DatabaseField {
public:
    const std::string& Name() const { return mName; }
    bool IsNull() const;
    // NULL reads as ""; a real as SQLite writes it as text (15 significant
    // digits), so that writing the text back stores the same value.
    std::string StringValue() const;
    // NULL reads as 0; text reads its leading integer; a value beyond 32
    // bits keeps its low 32 bits.
    int32_t IntegerValue() const;
    int64_t Int64Value() const;
    double DoubleValue() const;
    // A stored date ("YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD"); nil for NULL
    // or anything else.
    std::shared_ptr<Date> DateValue() const;
    // StringValue into an existing text, reusing its storage: a long read
    // copies each text once.
    void ReadString(std::string& into) const;
    // DateValue into an existing date; false (and `into` untouched) for no
    // date.
    bool ReadDate(Date& into) const;
    // The TotalSeconds of DateValue, without making the date: a long read
    // of rows in date order finds each day once. False (and `seconds`
    // untouched) for no date.
    bool ReadTotalSeconds(int64_t& seconds) const;
    // StringValue viewed where it lies: in the current row, valid until the
    // record set moves on or closes (or the field is read again).
    std::string_view TextView() const;

    // Between RecordSet::Edit and Update.
    void SetStringValue(const std::string& text);
    void SetIntegerValue(int32_t value);
    void SetInt64Value(int64_t value);
    void SetDoubleValue(double value);
    void SetDateValue(const std::shared_ptr<Date>& date);

private:
    friend class RecordSet;
    DatabaseField(RecordSet* owner, int index, std::string name)
        : mOwner(owner), mIndex(index), mName(std::move(name)) {}
    void set(SQLValue value);

    RecordSet* mOwner;
    int mIndex;
    std::string mName;
    // The day ("YYYY-MM-DD") last read by ReadTotalSeconds and its first
    // second.
    mutable bool mDayKnown = false;
    mutable char mDay[10] = {};
    mutable int64_t mDayStart = 0;
    // The text TextView shows when it is not in the row (an edited field).
    mutable std::string mText;
};

class RecordSet {
public:
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    // True when there is no current row. (Not named EOF: that is a macro of
    // the C library.)
    bool AtEOF() const { return mEOF; }
    void MoveNext();
    // The field of that column name (compared ignoring ASCII case, as SQL
    // does); nil when the select has no such column.
    DatabaseField* Field(const std::string& name);
    // 1-based, as column positions are counted in SQL; nil when out of range.
    DatabaseField* IdxField(int index);
    int FieldCount() const { return int(mFields.size()); }

    // Begins changing the current row; the connection's error is set when
    // the row cannot be edited (no current row, no key in the select).
    void Edit();
    // Writes the fields set since Edit to the row (opening a transaction
    // that the database's Commit ends). Sets the connection's error.
    void Update();
    // Finishes reading; the record set is at its end afterwards.
    void Close();

private:
    friend class SQLDatabase;
    friend class DatabaseField;
    RecordSet(std::shared_ptr<detail::SQLConnection> connection, std::unique_ptr<detail::SQLStatement> statement);
    // Moves to the next row; false on a stepping error (error set).
    bool step();
    SQLValue columnValue(int index) const;
    // The statement whose current row holds the column's value as read
    // (no edit pending for it); nil when there is no such row.
    sqlite3_stmt* rowStatement(int index) const;
    // The column's value in that row; nil likewise.
    sqlite3_value* rowValue(int index) const;
    bool hasEdit(int index) const;

    std::shared_ptr<detail::SQLConnection> mConnection;
    std::unique_ptr<detail::SQLStatement> mStatement;
    std::vector<std::unique_ptr<DatabaseField>> mFields;
    bool mEOF = true;
    bool mEditing = false;
    std::vector<std::pair<int, SQLValue>> mEdits;
};

}  // namespace platform
