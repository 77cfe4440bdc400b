#pragma once
// A vehicle, as stored in table `vehicle` (make and model in the columns
// `auto_make` and `auto_model`). `id` is -1 until the vehicle is stored.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class RecordSet;
}

class TRVVehicle {
public:
    virtual ~TRVVehicle() = default;

    std::string name;
    std::string make;
    std::string model;
    int32_t id = -1;

    // Copies the record set's current row into the vehicle; a nil record
    // set or a missing column raises NilObjectException.
    virtual void initWithDabaseRecord(const std::shared_ptr<platform::RecordSet>& rs);
    virtual std::string id_to_s() const;

    static std::vector<std::string> db_fields();
};
