/*
 * Unit tests for the trip, location and vehicle records: their defaults, the text each builds from
 * its fields, and how each reads a database row. Each test sets fields directly and compares what
 * the methods return. The last test opens an SQLite file r.db under the folder named by
 * TARVO_TEST_ROOT and selects literal rows, with no table needed.
 */
#include <gtest/gtest.h>

#include "docstore/TRVLocation.h"
#include "docstore/TRVTrip.h"
#include "docstore/TRVVehicle.h"
#include "platform/DatabaseRecord.h"
#include "platform/Date.h"
#include "platform/Exceptions.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/testing/ClockSeam.h"

TEST(RecordsTest, NewRecordsAreEmptyAndUnstored) {
    TRVTrip trip;
    TRVLocation location;
    TRVVehicle vehicle;
    EXPECT_EQ(trip.id, -1);
    EXPECT_TRUE(trip.isNew());
    EXPECT_EQ(trip.dateOfTrip, nullptr);
    EXPECT_EQ(trip.odometerEnd + trip.odometerStart + trip.vehicle_id, 0);
    EXPECT_EQ(trip.id_to_s(), "-1");
    EXPECT_EQ(location.id_to_s(), "-1");
    EXPECT_EQ(vehicle.id_to_s(), "-1");
    EXPECT_EQ(trip.description(), "");
    EXPECT_EQ(location.formattedAddress(0), "");
    // An id of -1 marks a new record; any other id, 0 included, makes isNew false.
    trip.id = 0;
    EXPECT_FALSE(trip.isNew());
    EXPECT_EQ(trip.id_to_s(), "0");
    // db_fields lists the ten column names, with "date" at index 4.
    EXPECT_EQ(TRVTrip::db_fields().size(), 10u);
    EXPECT_EQ(TRVTrip::db_fields()[4], "date");
}

TEST(RecordsTest, TripDescription) {
    struct Case {
        const char* label;
        const char* from;
        const char* to;
        const char* purpose;
        const char* expected;
    } cases[] = {
        {"Work", "", "", "", "Work"},
        {"Work", "Home", "Office", "Meeting", "Work ( Home - Office ) : Meeting"},
        {"", "Home", "Office", "", "( Home - Office )"},
        {"", "", "", "Errand", ": Errand"},
        {"Work", "Home", "", "Errand", "Work: Errand"},
        {"  Work", "", "", "", "Work"},
        {"a  b", "", "", "", "a  b"},
        {"", "", "", "", ""},
    };
    // Each case shows description dropping empty parts: "Work", "Home", "", "Errand" gives "Work:
    // Errand", so the route is left out when one end is empty. Leading spaces are trimmed and
    // inner spaces are kept.
    for (const auto& c : cases) {
        TRVTrip trip;
        trip.label = c.label;
        trip.fromLocation = c.from;
        trip.toLocation = c.to;
        trip.purpose = c.purpose;
        EXPECT_EQ(trip.description(), c.expected) << c.expected;
    }
}

TEST(RecordsTest, TripSearchableTextAndDistance) {
    // The locale fixes the long date text. searchableText joins date, from, label, an empty part
    // (hence two spaces), odometerEnd, odometerStart, purpose and to.
    platform::ClockSeam::SetLocaleName("en_US");
    TRVTrip trip;
    trip.dateOfTrip = std::make_shared<platform::Date>(2026, 3, 7);
    trip.fromLocation = "Home";
    trip.label = "Work";
    trip.odometerStart = 120;
    trip.odometerEnd = 100;
    trip.purpose = "P";
    trip.toLocation = "Office";
    EXPECT_EQ(trip.searchableText(), "Saturday, March 7, 2026 Home Work  100 120 P Office");
    // totalTarvo is odometerEnd minus odometerStart: 100 - 120 = -20.
    EXPECT_EQ(trip.totalTarvo(), -20);
    trip.odometerEnd = 0;
    trip.odometerStart = 0;
    trip.dateOfTrip = nullptr;
    // With no date the text still begins with the separator space.
    EXPECT_EQ(trip.searchableText(), " Home Work  0 0 P Office");
    trip.odometerEnd = INT32_MIN;
    trip.odometerStart = 1;
    EXPECT_EQ(trip.totalTarvo(), INT32_MAX);  // wraps
}

TEST(RecordsTest, LocationFormattedAddress) {
    struct Case {
        const char *street, *street2, *city, *state, *zip;
        int style;
        const char* expected;
    } cases[] = {
        {"1 Main St", "Apt 2", "Boston", "MA", "02134", 0, "1 Main St, Apt 2, Boston, MA 02134"},
        {"1 Main St", "", "Boston", "MA", "", 0, "1 Main St, Boston, MA"},
        {"1 Main St", "", "Boston", "", "02134", 0, "1 Main St, Boston"},
        {"", "Apt 2", "", "", "02134", 0, "Apt 2"},
        {"", "", "", "", "", 0, ""},
        {"1 Main St", "Apt 2", "Boston", "MA", "02134", 1, ""},
    };
    // In style 0 the zip comes out only after a state: with a city and zip but no state, the
    // result is "1 Main St, Boston". Style 1 gives empty text.
    for (const auto& c : cases) {
        TRVLocation location;
        location.street = c.street;
        location.street2 = c.street2;
        location.city = c.city;
        location.state = c.state;
        location.zip = c.zip;
        EXPECT_EQ(location.formattedAddress(c.style), c.expected);
    }
}

TEST(RecordsTest, ReadersNeedARecordSetWithEveryColumn) {
    TRVTrip trip;
    EXPECT_THROW(trip.initWithDabaseRecord(nullptr), platform::NilObjectException);
    TRVLocation location;
    EXPECT_THROW(location.initWithDatabaseRecord(nullptr), platform::NilObjectException);

    platform::SQLDatabase db;
    db.SetDatabaseFile(platform::FolderItem::FromShellPath(std::string(std::getenv("TARVO_TEST_ROOT")) + "/r.db"));
    ASSERT_TRUE(db.CreateDatabaseFile());
    // id and date present, from_loc missing: the fields before it are read.
    auto rs = db.SQLSelect("SELECT 7 AS id, '2026-03-07 00:00:00' AS date, 'x' AS label");
    ASSERT_NE(rs, nullptr);
    trip.label = "old";
    // Fields are read in order until a column is missing, so id and date are set before the throw,
    // and label still holds "old".
    EXPECT_THROW(trip.initWithDabaseRecord(rs), platform::NilObjectException);
    EXPECT_EQ(trip.id, 7);
    ASSERT_NE(trip.dateOfTrip, nullptr);
    EXPECT_EQ(trip.label, "old");

    // NULL make and model read as empty text; a bad stored date as no date.
    rs = db.SQLSelect("SELECT 1 AS id, 'Default' AS name, NULL AS auto_make, NULL AS auto_model");
    TRVVehicle vehicle;
    vehicle.make = "x";
    vehicle.initWithDabaseRecord(rs);
    // make is emptied even though it held "x" before the read.
    EXPECT_EQ(vehicle.id, 1);
    EXPECT_EQ(vehicle.make, "");
    EXPECT_EQ(vehicle.model, "");
}
