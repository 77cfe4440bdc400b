#pragma once
// One trip of the log, as stored in table `trip`. A plain record: the
// document fills it from a row, the windows fill it from their fields, and
// the document writes it back. `id` is -1 until the trip is stored.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Date;
class RecordSet;
}  // namespace platform

class TRVTrip {
public:
    TRVTrip() = default;
    TRVTrip(const TRVTrip&) = default;
    TRVTrip(TRVTrip&&) = default;  // a read row's texts move into the kept trip
    TRVTrip& operator=(const TRVTrip&) = default;
    TRVTrip& operator=(TRVTrip&&) = default;
    virtual ~TRVTrip() = default;

    std::shared_ptr<platform::Date> dateOfTrip;  // nil: no date
    std::string fromLocation;
    std::string label;
    std::string memo;
    int32_t odometerEnd = 0;
    int32_t odometerStart = 0;
    std::string purpose;
    std::string toLocation;
    int32_t id = -1;
    int32_t vehicle_id = 0;

    // End reading minus start reading, wrapping at 32 bits.
    virtual int32_t totalTarvo() const;
    // What totalTarvo gives for these readings (for a list that keeps the
    // readings of a row, not a trip).
    static int32_t distance(int32_t odometerEnd, int32_t odometerStart);
    // Copies the record set's current row into the trip. A nil record set or
    // a missing column raises NilObjectException at that column.
    virtual void initWithDabaseRecord(const std::shared_ptr<platform::RecordSet>& rs);
    // `id` written with "#;-#;0".
    virtual std::string id_to_s() const;
    virtual bool isNew() const;
    // Label, "( from - to )" when both places are set, ": purpose"; trimmed.
    virtual std::string description() const;
    // Long date, from, label, memo, end reading, start reading, purpose, to,
    // joined by single blanks. A trip without a date has an empty date part.
    virtual std::string searchableText() const;
    // The same with the long date given (a list of many trips makes it
    // once per day).
    std::string searchableText(const std::string& longDate) const;
    // The same written into `into`, reusing its storage (a search through
    // many trips makes one text after the other).
    void searchableText(std::string_view longDate, std::string& into) const;
    // The description made of its parts (for a list that keeps the parts).
    static std::string description(std::string_view label, std::string_view fromLocation,
                                   std::string_view toLocation, std::string_view purpose);

    // The columns of table `trip`, in the order the document selects them.
    static std::vector<std::string> db_fields();
};
