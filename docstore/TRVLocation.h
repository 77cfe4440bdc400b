#pragma once
// A saved place with its postal address, as stored in table `location`.
// `id` is -1 until the location is stored.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class RecordSet;
}

class TRVLocation {
public:
    virtual ~TRVLocation() = default;

    std::string street;
    std::string street2;
    std::string city;
    std::string state;
    std::string zip;
    int32_t id = -1;
    std::string name;

    // Style 0: street, street2, city and "state zip" (the parts that are
    // set) joined by ", "; a zip without a state is left out. Any other
    // style gives "".
    virtual std::string formattedAddress(int32_t style) const;
    // Copies the record set's current row into the location; a nil record
    // set or a missing column raises NilObjectException.
    virtual void initWithDatabaseRecord(const std::shared_ptr<platform::RecordSet>& rs);
    virtual std::string id_to_s() const;

    static std::vector<std::string> db_fields();
};
